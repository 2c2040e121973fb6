// The window's control tree: names, bounds, texts and fonts as designed.
#include "app/TF_Backup.h"

#include "app/ButtonPictures.h"
#include "app/ClockWidget.h"
#include "app/LabeledEdit.h"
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
    const QStringList designed = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed")};
    const auto installed = std::find_if(designed.begin(), designed.end(), QFontDatabase::hasFamily);
    QFont font;
    font.setFamilies(installed == designed.end() ? designed : QStringList(installed, designed.end()));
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
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(430, 293);
    move(561, 206);
    setFont(windowFont());
    const ButtonPictures pictures = loadButtonPictures();

    Panel1 = place<QFrame>(this, "Panel1", {0, 252, 430, 41});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BitBtn1 = place<QPushButton>(Panel1, "BitBtn1", {328, 8, 91, 25}, QStringLiteral("&Закрыть"));
    BitBtn1->setIcon(pictures.close);

    GroupBox2 = place<QGroupBox>(this, "GroupBox2", {0, 0, 225, 252}, QStringLiteral("Резервировать"));
    GroupBox1 = place<QGroupBox>(GroupBox2, "GroupBox1", {2, 15, 221, 161});
    RB_IN = place<QRadioButton>(GroupBox1, "RB_IN", {8, 16, 145, 17}, QStringLiteral("Резервировать в......"));
    RB_IN->setChecked(true);
    RB_ALL = place<QRadioButton>(GroupBox1, "RB_ALL", {8, 38, 145, 17}, QStringLiteral("Резерв. каждые........"));
    DTP_IN = place<TimePicker>(GroupBox1, "DTP_IN", {128, 10, 67, 21});
    DTP_IN->setValue(regional::wallClock(QDate(2009, 4, 23), QTime(22, 0)));
    DTP_ALL = place<TimePicker>(GroupBox1, "DTP_ALL", {128, 32, 67, 21});
    DTP_ALL->setValue(regional::wallClock(QDate(2009, 4, 23), QTime(12, 0)));
    Label1 = place<QLabel>(GroupBox1, "Label1", {8, 64, 81, 13}, QStringLiteral("СЕРВЕР............."));
    Edit1 = place<QLineEdit>(GroupBox1, "Edit1", {80, 56, 121, 21}, QStringLiteral("localhost"));
    Label2 = place<QLabel>(GroupBox1, "Label2", {8, 88, 88, 13}, QStringLiteral("ФАИЛ.................."));
    Edit2 = place<QLineEdit>(GroupBox1, "Edit2", {80, 80, 121, 21}, QStringLiteral("BASE.GDB"));
    lbl1 = place<QLabel>(GroupBox1, "lbl1", {6, 101, 105, 26},
                         QStringLiteral("Путь на серваке\nдля копии.................."));
    edt_field = place<QLineEdit>(GroupBox1, "edt_field", {96, 105, 105, 21}, QStringLiteral("c:\\"));
    edt_field->setToolTip(QStringLiteral("напишите путь на серваке для копии базы\r\n"
                                         "пример \"d:\\backup\\\" фаил сохранится \r\n"
                                         "\"d:\\backup\\back_up27-10-2011_18-28.gbk\""));
    DB_BackUp = place<QPushButton>(GroupBox1, "DB_BackUp", {6, 129, 131, 25}, QStringLiteral("Скопировать БД"));
    styleActionButton(DB_BackUp, QColor(0, 64, 64));
    DB_BackUp->setIcon(pictures.save);
    RxClock1 = place<ClockWidget>(GroupBox1, "RxClock1", {144, 128, 65, 25}, *m_clock);

    Memo1 = place<QPlainTextEdit>(GroupBox2, "Memo1", {2, 176, 221, 74});
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other field; it types nothing into the log.
    Memo1->setTabChangesFocus(true);

    GroupBox3 = place<QGroupBox>(this, "GroupBox3", {225, 0, 205, 252}, QStringLiteral("Востановить"));
    Label3 = place<QLabel>(GroupBox3, "Label3", {8, 16, 57, 13}, QStringLiteral("Источник..."));
    Ed_in = place<QLineEdit>(GroupBox3, "Ed_in", {8, 32, 153, 21});
    BB_IN = place<QPushButton>(GroupBox3, "BB_IN", {168, 29, 27, 25});
    BB_IN->setIcon(pictures.open);
    Label4 = place<QLabel>(GroupBox3, "Label4", {8, 56, 45, 13}, QStringLiteral("В базу...."));
    Ed_out = place<QLineEdit>(GroupBox3, "Ed_out", {8, 72, 153, 21});
    BB_OUT = place<QPushButton>(GroupBox3, "BB_OUT", {168, 69, 27, 25});
    BB_OUT->setIcon(pictures.save);
    BB_Restore = place<QPushButton>(GroupBox3, "BB_Restore", {66, 96, 131, 25}, QStringLiteral("Востановить БД"));
    styleActionButton(BB_Restore, QColor(64, 0, 0));
    BB_Restore->setIcon(pictures.reload);

    GroupBox4 = place<QGroupBox>(GroupBox3, "GroupBox4", {2, 122, 201, 128}, QStringLiteral("Дополнительно"));
    BitBtn2 = place<QPushButton>(GroupBox4, "BitBtn2", {56, 18, 137, 25}, QStringLiteral("Обновить индексы"));
    BitBtn2->setIcon(pictures.reload);
    GroupBox5 = place<QGroupBox>(GroupBox4, "GroupBox5", {2, 53, 197, 73}, QStringLiteral("Подключение к БД"));
    LE_PASS = place<LabeledEdit>(GroupBox5, "LE_PASS", {64, 43, 121, 21}, QStringLiteral("Пароль"));
    LE_PASS->setEchoMode(QLineEdit::Password);
    auto* passwordStyle = new PasswordStarStyle;
    passwordStyle->setParent(LE_PASS);
    LE_PASS->setStyle(passwordStyle);
    LE_PASS->setText(QString::fromLocal8Bit(kDefaultPassword));
    LE_Login = place<LabeledEdit>(GroupBox5, "LE_Login", {64, 16, 121, 21}, QStringLiteral("Логин"));
    LE_Login->setText(QString::fromLocal8Bit(kDefaultLogin));

    // Pictures and labels take no keyboard focus; buttons do, as on the platform the tool
    // was designed for.
    for (QPushButton* button : {BitBtn1, DB_BackUp, BB_IN, BB_OUT, BB_Restore, BitBtn2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    RxClock1->setFocusPolicy(Qt::NoFocus);
}

// Keyboard order: the close button first, then the backup side, then the restore side;
// the password field comes before the login field.
void TF_Backup::setTabOrder()
{
    const QList<QWidget*> order = {BitBtn1, RB_IN, RB_ALL, DTP_IN, DTP_ALL, Edit1, Edit2,
                                   DB_BackUp, edt_field, Memo1, BB_Restore, Ed_in, Ed_out,
                                   BB_IN, BB_OUT, BitBtn2, LE_PASS, LE_Login};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
