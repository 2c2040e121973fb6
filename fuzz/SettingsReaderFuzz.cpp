#include "FuzzCheck.h"

#include "support/ExpectedTexts.h"
#include "support/FileContent.h"
#include "support/WindowUnderTest.h"

#include "settings/SettingsText.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// One window for the whole run, as the window's start is slow next to a load: before each input
// the design values are loaded back into it, which sets every control the file can set.
struct Fixture {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("setings.ini"));
    WindowUnderTest window{path};

    void load(const QByteArray& content)
    {
        fuzzRequire(writeContent(path, content), "the fuzzer's own settings file can be written");
        window.dialogs.shown.clear();
        window.form->loadSettingsOnStart();
        // What the window posted to itself (repaints, layout) would pile up without a loop.
        QCoreApplication::processEvents();
    }

    void reset()
    {
        load(kDesignSettingsFile);
        fuzzRequire(window.dialogs.shown.empty(), "the design values load without a message");
    }
};

Fixture* fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "ru_RU.UTF-8");
    static int argc = 1;
    static char name[] = "settings_reader";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static Fixture theFixture;
    fixture = &theFixture;
    return 0;
}

// Any content of the settings file, read by the real window as at its start: the only box it
// may show is the read-failure message, exactly when the reader found a line it could not take,
// the controls hold what the reader took over the design values, and the log is empty
// afterwards. Once a mode was read, what the next close writes must read back as the very same
// settings, without a message; a file without a mode line loses its folder line by design.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    fixture->reset();
    fixture->load(content);
    const auto& shown = fixture->window.dialogs.shown;
    fuzzRequire(shown.size() <= 1, "loading shows one box at most");
    for (const ScriptedDialogs::Shown& box : shown)
        fuzzRequire(box.kind == ScriptedDialogs::Kind::Message && box.text == kSettingsReadFailure,
            "the only box of loading is the read-failure message");
    fuzzRequire(fixture->window.form->logText().isEmpty(), "the log is empty after loading");

    const Controls loaded = controlsOf(*fixture->window.form);
    const SettingsReading reading = readSettings(content, settingsOf(designControls()));
    fuzzRequire(shown.empty() == reading.whole(),
        "the message is shown exactly when the reader refused a line");
    fuzzRequire(loaded == controlsOf(reading.settings), "the controls hold what the reader took");
    if (!loaded.dailySelected && !loaded.intervalSelected)
        return 0;

    fixture->window.form->saveSettingsOnClose();
    QFile written(fixture->path);
    fuzzRequire(written.open(QIODevice::ReadOnly), "the file a close wrote can be read");
    const QByteArray rewritten = written.readAll();
    fixture->reset();
    fixture->load(rewritten);
    fuzzRequire(shown.empty(), "what a close writes reads without a message");
    fuzzRequire(controlsOf(*fixture->window.form) == loaded,
        "what a close writes reads back as the same settings");
    return 0;
}
