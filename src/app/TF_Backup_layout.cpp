// The window's control tree: names, bounds, texts and fonts as designed.
#include "app/ButtonPictures.h"
#include "app/ClockWidget.h"
#include "app/LabeledEdit.h"
#include "app/TF_Backup.h"
#include "app/TimePicker.h"
#include "common/DateTimeText.h"
#include "common/DefaultLogin.h"
#include "common/DefaultPassword.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

template <typename T, typename... Args>
T* place(QWidget* parent, const char* name, QRect bounds, Args&&... args)
{
    auto* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(bounds);
    return widget;
}

// The designed face where it exists, else faces of about its width, so the texts fit the
// designed bounds. The request starts at the first of them that is installed: given a first
// family that is missing, Qt would work out that family's own list of substitutes, for each
// script of the texts and for both fonts of the window, before it tried the next family. The face
// chosen, and the faces that stand in for a character it lacks, are the same either way.
QFont windowFont()
{
    const QStringList designed = {QStringLiteral("MS Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
        QStringLiteral("DejaVu Sans Condensed")};
    const auto installed = std::find_if(designed.begin(), designed.end(), QFontDatabase::hasFamily);
    QFont font;
    font.setFamilies(
        installed == designed.end() ? designed : QStringList(installed, designed.end()));
    font.setPixelSize(11);
    return font;
}

// The two big action buttons: bold, fixed pitch asked for, in a colour of their own.
void styleActionButton(QPushButton* button, QColor colour)
{
    QFont font = button->font();
    font.setBold(true);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

// Shows '*' for each character of a password field and leaves every other decision to a style
// of the application's own kind. A style sheet would say the same but brings the whole
// style-sheet engine into the start-up and keeps it resident.
class PasswordStarStyle : public QProxyStyle {
public:
    PasswordStarStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void TF_Backup::createControls()
{
    setWindowTitle(QStringLiteral("БД бакап"));
    // A fixed dialog frame: a close box, no minimize or maximize box, not resizable.
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(430, 293);
    move(561, 206);
    setFont(windowFont());
    const ButtonPictures pictures = loadButtonPictures();

    m_buttonPanel = place<QFrame>(this, "Panel1", {0, 252, 430, 41});
    m_buttonPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_closeButton =
        place<QPushButton>(m_buttonPanel, "BitBtn1", {328, 8, 91, 25}, QStringLiteral("&Закрыть"));
    m_closeButton->setIcon(pictures.close);

    m_backupGroup =
        place<QGroupBox>(this, "GroupBox2", {0, 0, 225, 252}, QStringLiteral("Резервировать"));
    m_backupFieldsGroup = place<QGroupBox>(m_backupGroup, "GroupBox1", {2, 15, 221, 161});
    m_dailyRadio = place<QRadioButton>(
        m_backupFieldsGroup, "RB_IN", {8, 16, 145, 17}, QStringLiteral("Резервировать в......"));
    m_dailyRadio->setChecked(true);
    m_intervalRadio = place<QRadioButton>(
        m_backupFieldsGroup, "RB_ALL", {8, 38, 145, 17}, QStringLiteral("Резерв. каждые........"));
    m_dailyTimePicker = place<TimePicker>(m_backupFieldsGroup, "DTP_IN", {128, 10, 67, 21});
    m_dailyTimePicker->setValue(regional::wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    m_intervalPicker = place<TimePicker>(m_backupFieldsGroup, "DTP_ALL", {128, 32, 67, 21});
    m_intervalPicker->setValue(regional::wallClock(QDate(2009, 4, 23), QTime(12, 0)));
    m_serverLabel = place<QLabel>(
        m_backupFieldsGroup, "Label1", {8, 64, 81, 13}, QStringLiteral("СЕРВЕР............."));
    m_serverEdit = place<QLineEdit>(
        m_backupFieldsGroup, "Edit1", {80, 56, 121, 21}, QStringLiteral("localhost"));
    m_databaseLabel = place<QLabel>(
        m_backupFieldsGroup, "Label2", {8, 88, 88, 13}, QStringLiteral("ФАИЛ.................."));
    m_databaseEdit = place<QLineEdit>(
        m_backupFieldsGroup, "Edit2", {80, 80, 121, 21}, QStringLiteral("BASE.GDB"));
    m_backupFolderLabel = place<QLabel>(m_backupFieldsGroup, "lbl1", {6, 101, 105, 26},
        QStringLiteral("Путь на серваке\nдля копии.................."));
    m_backupFolderEdit = place<QLineEdit>(
        m_backupFieldsGroup, "edt_field", {96, 105, 105, 21}, QStringLiteral("c:\\"));
    m_backupFolderEdit->setToolTip(QStringLiteral("напишите путь на серваке для копии базы\r\n"
                                                  "пример \"d:\\backup\\\" фаил сохранится \r\n"
                                                  "\"d:\\backup\\back_up27-10-2011_18-28.gbk\""));
    m_backupButton = place<QPushButton>(
        m_backupFieldsGroup, "DB_BackUp", {6, 129, 131, 25}, QStringLiteral("Скопировать БД"));
    styleActionButton(m_backupButton, QColor(0, 64, 64));
    m_backupButton->setIcon(pictures.save);
    m_clockDisplay =
        place<ClockWidget>(m_backupFieldsGroup, "RxClock1", {144, 128, 65, 25}, *m_clock);

    m_logView = place<QPlainTextEdit>(m_backupGroup, "Memo1", {2, 176, 221, 74});
    m_logView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_logView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other field; it types nothing into the log.
    m_logView->setTabChangesFocus(true);

    m_restoreGroup =
        place<QGroupBox>(this, "GroupBox3", {225, 0, 205, 252}, QStringLiteral("Востановить"));
    m_sourceLabel =
        place<QLabel>(m_restoreGroup, "Label3", {8, 16, 57, 13}, QStringLiteral("Источник..."));
    m_sourceEdit = place<QLineEdit>(m_restoreGroup, "Ed_in", {8, 32, 153, 21});
    m_sourceBrowseButton = place<QPushButton>(m_restoreGroup, "BB_IN", {168, 29, 27, 25});
    m_sourceBrowseButton->setIcon(pictures.open);
    m_targetLabel =
        place<QLabel>(m_restoreGroup, "Label4", {8, 56, 45, 13}, QStringLiteral("В базу...."));
    m_targetEdit = place<QLineEdit>(m_restoreGroup, "Ed_out", {8, 72, 153, 21});
    m_targetBrowseButton = place<QPushButton>(m_restoreGroup, "BB_OUT", {168, 69, 27, 25});
    m_targetBrowseButton->setIcon(pictures.save);
    m_restoreButton = place<QPushButton>(
        m_restoreGroup, "BB_Restore", {66, 96, 131, 25}, QStringLiteral("Востановить БД"));
    styleActionButton(m_restoreButton, QColor(64, 0, 0));
    m_restoreButton->setIcon(pictures.reload);

    m_additionalGroup = place<QGroupBox>(
        m_restoreGroup, "GroupBox4", {2, 122, 201, 128}, QStringLiteral("Дополнительно"));
    m_indexSwitchButton = place<QPushButton>(
        m_additionalGroup, "BitBtn2", {56, 18, 137, 25}, QStringLiteral("Обновить индексы"));
    m_indexSwitchButton->setIcon(pictures.reload);
    m_connectionGroup = place<QGroupBox>(
        m_additionalGroup, "GroupBox5", {2, 53, 197, 73}, QStringLiteral("Подключение к БД"));
    m_passwordEdit = place<LabeledEdit>(
        m_connectionGroup, "LE_PASS", {64, 43, 121, 21}, QStringLiteral("Пароль"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    auto* passwordStyle = new PasswordStarStyle;
    passwordStyle->setParent(m_passwordEdit);
    m_passwordEdit->setStyle(passwordStyle);
    m_passwordEdit->setText(QString::fromLocal8Bit(kDefaultPassword));
    m_loginEdit = place<LabeledEdit>(
        m_connectionGroup, "LE_Login", {64, 16, 121, 21}, QStringLiteral("Логин"));
    m_loginEdit->setText(QString::fromLocal8Bit(kDefaultLogin));

    // Pictures and labels take no keyboard focus; buttons do, as on the platform the tool
    // was designed for.
    for (QPushButton* button : {m_closeButton, m_backupButton, m_sourceBrowseButton,
             m_targetBrowseButton, m_restoreButton, m_indexSwitchButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    m_clockDisplay->setFocusPolicy(Qt::NoFocus);
}

// Keyboard order: the close button first, then the backup side, then the restore side;
// the password field comes before the login field.
void TF_Backup::setTabOrder()
{
    const QList<QWidget*> order = {m_closeButton, m_dailyRadio, m_intervalRadio, m_dailyTimePicker,
        m_intervalPicker, m_serverEdit, m_databaseEdit, m_backupButton, m_backupFolderEdit,
        m_logView, m_restoreButton, m_sourceEdit, m_targetEdit, m_sourceBrowseButton,
        m_targetBrowseButton, m_indexSwitchButton, m_passwordEdit, m_loginEdit};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
