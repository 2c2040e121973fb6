#include "FuzzCheck.h"

#include "common/DateTimeText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// Regional settings with other separators, orders, digits and marks than Russian ones.
const char* const kLocaleNames[] = {"ru_RU", "C", "en_US", "de_DE", "en_GB", "ja_JP", "ar_EG",
    "fa_IR", "hi_IN", "bg_BG", "ko_KR", "uk_UA"};

} // namespace

// The first byte chooses the regional settings, the rest is the text as UTF-8. A text that
// reads as a date and time must read back as the same value from the text the program writes
// for it: the settings file goes through exactly this at every close and start.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const regional::Formats formats =
        regional::formatsFor(QString::fromLatin1(kLocaleNames[data[0] % std::size(kLocaleNames)]));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const auto value = regional::parseDateTimeText(text, formats);
    if (!value)
        return 0;
    fuzzRequire(!text.isEmpty(), "the empty text never reads");
    fuzzRequire(value->isValid(), "a text that reads gives a valid date and time");
    fuzzRequire(value->time().msec() == 0, "a text that reads carries no milliseconds");

    const QString written = regional::dateTimeText(*value, formats);
    const auto readBack = regional::parseDateTimeText(written, formats);
    fuzzRequire(readBack.has_value(), "the text written for a value reads again");
    fuzzRequire(*readBack == *value, "the text written for a value reads back as that value");
    return 0;
}
