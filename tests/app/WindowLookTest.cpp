#include "support/ScriptedDialogs.h"

#include "app/TF_Backup.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The families the window was designed with, first to last.
const QStringList kDesignedFamilies = {QStringLiteral("MS Sans Serif"),
    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
    QStringLiteral("DejaVu Sans Condensed")};

// The window's Russian and Latin texts, then characters few sans-serif faces have (Armenian,
// Georgian, box drawing, Braille, arrows, mathematics): those come from whichever face stands in.
const QString kSample =
    QStringLiteral("Резервировать BASE.GDB 22:00:00 ԱԲԳ աբգ ანი ╬═╗ ⠿⠇ ⇄⇶ ∀∂∮ ≈≠");

QImage drawn(const QFont& font)
{
    QLabel label(kSample);
    label.setFont(font);
    label.resize(label.sizeHint());
    return label.grab().toImage();
}

QFont designedFont(const QFont& like)
{
    QFont font = like;
    font.setFamilies(kDesignedFamilies);
    return font;
}

class WindowLookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

// However the window puts its font request, it draws every character as the request with all
// the designed families would: the same face for the texts, the same stand-ins for the rest.
TEST_F(WindowLookTest, DrawsEveryCharacterAsTheDesignedFamiliesWould)
{
    TF_Backup window(dialogs, dir.filePath(QStringLiteral("setings.ini")));
    auto* actionButton = window.findChild<QPushButton*>(QStringLiteral("DB_BackUp"));
    ASSERT_NE(actionButton, nullptr);
    const QFont fonts[] = {window.font(), actionButton->font()};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        EXPECT_EQ(drawn(font), drawn(designedFont(font)));
    }
}

// Each button's picture comes at the size the button draws it, so nothing is scaled to show it.
TEST_F(WindowLookTest, EveryButtonHasItsPictureAtTheSizeItDrawsIt)
{
    TF_Backup window(dialogs, dir.filePath(QStringLiteral("setings.ini")));
    const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 6);
    for (const QPushButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->icon().availableSizes().contains(button->iconSize()));
        EXPECT_EQ(button->icon().pixmap(button->iconSize()).size(), button->iconSize());
    }
}

} // namespace
