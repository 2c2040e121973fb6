/*
 * Answers the window's questions with Qt message boxes and file dialogs built on the stack, each
 * run by exec() until it is closed. Both file dialogs share one helper and differ only in accept
 * mode. Cancelling gives an empty optional or false, so callers need no Qt result codes.
 */
#include "app/QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// "description|*.ext" as Qt's dialogs take it: "description (*.ext)".
QString qtNameFilter(const QString& filter)
{
    // Splits at the first bar: "Backup|*.gbk" becomes "Backup (*.gbk)". Text without a bar passes
    // through unchanged.
    const int bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + u')';
}

std::optional<QString> runFileDialog(QWidget* parent, const QString& filter,
    const QString& initialFile, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // The chosen file need not exist and no overwrite question is asked: the restore itself
    // checks both paths.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The description may already name the pattern, so the part in parentheses is not shown as
    // well.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtNameFilter(filter));
    if (!initialFile.isEmpty())
        dialog.selectFile(initialFile);
    // An accepted dialog with no selection counts as cancelled, which also keeps constFirst() off
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::confirmWarning(QWidget* parent, const QString& text, bool okDefault)
{
    QMessageBox box(
        QMessageBox::Warning, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Otherwise Qt picks the default button and the escape button itself.
    if (okDefault) {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    // Any result but OK, closing the box included, is a refusal.
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> QtDialogs::openFile(
    QWidget* parent, const QString& filter, const QString& initialFile)
{
    return runFileDialog(parent, filter, initialFile, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFile(
    QWidget* parent, const QString& filter, const QString& initialFile)
{
    return runFileDialog(parent, filter, initialFile, QFileDialog::AcceptSave);
}
