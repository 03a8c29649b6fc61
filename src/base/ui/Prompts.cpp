/*
 * Shows the boxes and pickers as modal Qt dialogs and translates what comes back: buttons become
 * an Answer or a bool, and a cancelled picker becomes nullopt. The file and directory pickers
 * start from their own Memory and write to it only after a choice, so cancelling leaves it as it
 * was. fileDialogFilter makes filter text in the form openFile takes.
 */
#include "base/ui/Prompts.h"

#include "base/filefilter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>

QString fileDialogFilter(std::string_view filter)
{
    QStringList entries;
    for (const auto &entry : kestova::nameFilters(filter))
        entries << QString::fromStdString(entry);
    // "Java file|*.java;*.jav|All files (*.*)|*.*" comes out as "Java file (*.java *.jav);;All
    // files (*)".
    return entries.join(QStringLiteral(";;"));
}

void QtPrompts::message(const QString &text)
{
    QMessageBox::information(m_parent, applicationTitle, text);
}

void QtPrompts::error(const QString &text)
{
    QMessageBox::critical(m_parent, applicationTitle, text);
}

Prompts::Answer QtPrompts::confirm(const QString &text)
{
    const auto choice = QMessageBox::question(m_parent, QStringLiteral("Confirm"), text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    if (choice == QMessageBox::Yes)
        return Answer::Yes;
    if (choice == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

namespace {

bool yesOrNo(QWidget *parent, const QString &title, const QString &text)
{
    // Yes is the default button, so Enter alone gives true.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

} // namespace

bool QtPrompts::ask(const QString &text)
{
    return yesOrNo(m_parent, QStringLiteral("Confirm"), text);
}

bool QtPrompts::askYesNo(const QString &text)
{
    return yesOrNo(m_parent, applicationTitle, text);
}

std::optional<QString> QtPrompts::openFile(Picker picker, const QString &filter, const QString &startName)
{
    Memory &memory = m_open[static_cast<int>(picker)];
    // A start name replaces only the remembered folder; the remembered filter still applies.
    const QString start = startName.isEmpty() ? memory.startDirectory() : startName;
    // Goes in as the filter to preselect and comes back as the one the user left selected.
    QString selected = memory.filter;
    const QString name = QFileDialog::getOpenFileName(m_parent, QString(), start, filter, &selected);
    if (name.isEmpty())
        return std::nullopt;
    // Stored even when the caller gave a start name, so the next call without one begins in this
    // folder.
    memory = {QFileInfo(name).absolutePath(), selected};
    return name;
}

std::optional<QString> QtPrompts::saveFile()
{
    // Without a default suffix the name is used exactly as typed.
    const QString name = QFileDialog::getSaveFileName(m_parent, QString(), m_save.startDirectory());
    if (name.isEmpty())
        return std::nullopt;
    m_save.directory = QFileInfo(name).absolutePath();
    return name;
}

std::optional<QString> QtPrompts::directory()
{
    const QString dir =
        QFileDialog::getExistingDirectory(m_parent, QStringLiteral("Select Directory"), m_directory.startDirectory());
    if (dir.isEmpty())
        return std::nullopt;
    // The chosen folder itself is kept, not its parent as with the file pickers.
    m_directory.directory = dir;
    return dir;
}

std::optional<QFont> QtPrompts::font(const QFont &initial)
{
    bool ok = false;
    // On Cancel getFont still returns a font, the initial one, so only ok tells the two cases
    // apart.
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

QString QtPrompts::Memory::startDirectory() const
{
    // Never the empty text: with it, Qt starts in the folder that any of its
    // file dialogs visited last.
    return directory.isEmpty() ? QDir::currentPath() : directory;
}

bool QtPrompts::execModal(QDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

void QtPrompts::beep()
{
    QApplication::beep();
}
