#include "FuzzCheck.h"

#include "support/ScriptedDialogs.h"
#include "support/SettingsControls.h"

#include "app/TF_Backup.h"
#include "app/TimePicker.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstddef>
#include <cstdint>

namespace {

const QString kReadFailureMessage =
    QStringLiteral("Ошибка чтения настроек , после закрытия настройки пересохранятся");

// The seven controls the settings file touches, as the settings tests compare them.
Controls settingsOf(const TF_Backup& window)
{
    return {window.Edit1->text(),      window.Edit2->text(),     window.DTP_IN->value(),
            window.DTP_ALL->value(),   window.RB_IN->isChecked(), window.RB_ALL->isChecked(),
            window.edt_field->text()};
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    fuzzRequire(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
                "the fuzzer's own settings file can be written");
}

const QByteArray kDesignFile =
    "localhost\r\nBASE.GDB\r\n23.04.2009 22:00:00\r\n23.04.2009 12:00:00\r\nIN\r\nc:\\\r\n";

// One window for the whole run, as the window's start is slow next to a load: before each input
// the design values are loaded back into it, which sets every control the file can set.
struct Fixture {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("setings.ini"));
    ScriptedDialogs dialogs;
    TF_Backup window{dialogs, path};

    Fixture() { window.Timer1->stop(); }

    void load(const QByteArray& content)
    {
        writeFile(path, content);
        dialogs.shown.clear();
        window.FormCreate();
        // What the window posted to itself (repaints, layout) would pile up without a loop.
        QCoreApplication::processEvents();
    }

    void reset()
    {
        load(kDesignFile);
        fuzzRequire(dialogs.shown.empty(), "the design values load without a message");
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
// may show is the read-failure message, and the log is empty afterwards. Once a mode was read,
// what the next close writes must read back as the very same settings, without a message; a
// file without a mode line loses its folder line by design.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fixture->reset();
    fixture->load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto& shown = fixture->dialogs.shown;
    fuzzRequire(shown.size() <= 1, "loading shows one box at most");
    for (const ScriptedDialogs::Shown& box : shown)
        fuzzRequire(box.kind == ScriptedDialogs::Kind::Message && box.text == kReadFailureMessage,
                    "the only box of loading is the read-failure message");
    fuzzRequire(fixture->window.logText().isEmpty(), "the log is empty after loading");

    const Controls loaded = settingsOf(fixture->window);
    if (!loaded.dailySelected && !loaded.intervalSelected)
        return 0;

    fixture->window.FormClose();
    QFile written(fixture->path);
    fuzzRequire(written.open(QIODevice::ReadOnly), "the file a close wrote can be read");
    const QByteArray content = written.readAll();
    fixture->reset();
    fixture->load(content);
    fuzzRequire(shown.empty(), "what a close writes reads without a message");
    fuzzRequire(settingsOf(fixture->window) == loaded, "what a close writes reads back as the same settings");
    return 0;
}
