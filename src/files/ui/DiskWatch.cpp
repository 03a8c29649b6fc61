/*
 * Keeps editor windows in step with their files on disk. The watcher's reports only collect paths
 * in m_suspects; Check later compares a fresh snapshot with each window's OnDisk and reloads, asks
 * or tells of a deletion. sync derives the watched paths from the windows, and runs when a window
 * notes its file state, when one is destroyed and at the end of Check.
 */
#include "files/ui/DiskWatch.h"

#include "editor/ui/Childwin.h"
#include "base/ui/ExceptionGuard.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "files/disksnapshot.h"
#include "files/ui/FileName.h"

#include <QFileInfo>

TDiskWatch::TDiskWatch(Prompts &prompts, QObject *parent) : QObject(parent), m_prompts(prompts)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TDiskWatch::fileChanged);
}

void TDiskWatch::Follow(TMDIChild *child)
{
    m_children.append(child);
    connect(child, &TMDIChild::fileStateNoted, this, &TDiskWatch::sync);
    // Queued, so that sync runs from the event loop and not in the middle of the window's
    // destructor.
    connect(child, &QObject::destroyed, this, &TDiskWatch::sync, Qt::QueuedConnection);
}

void TDiskWatch::fileChanged(const QString &path)
{
    m_suspects.insert(path);
    // A file replaced by a rename (as editors and checkouts save) is a new
    // file, which the watcher no longer follows: follow it again.
    if (QFileInfo::exists(path) && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
}

void TDiskWatch::sync()
{
    // Windows that are gone have turned null here; they must go first, since the loop below uses
    // each pointer without a test.
    m_children.removeAll(nullptr);
    QSet<QString> wanted;
    for (const auto &child : std::as_const(m_children))
        if (child->OnDisk && child->OnDisk->exists)
            wanted.insert(child->Caption());
    // Only the differences are applied, so a path that stays wanted is watched without a gap.
    const QStringList watched = m_watcher.files();
    for (const QString &path : watched)
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    for (const QString &path : std::as_const(wanted))
        if (!watched.contains(path))
            m_watcher.addPath(path);
}

void TDiskWatch::Check()
{
    // A call that arrives while a question is open returns here, so questions do not stack up.
    if (m_checking)
        return;
    m_checking = true;
    const QStringList watchedList = m_watcher.files();
    const QSet<QString> watched(watchedList.begin(), watchedList.end());
    QList<QPointer<TMDIChild>> modified;
    for (const auto &child : std::as_const(m_children)) {
        if (!child || !child->OnDisk)
            continue;
        // A path the watcher lost (deleted, or never there) is looked at
        // each time, since nothing would report its coming back.
        const QString path = child->Caption();
        // A window is passed over only when both hold: its path was not reported, and the watcher
        // still follows it.
        if (!m_suspects.contains(path) && watched.contains(path))
            continue;
        const kestova::DiskSnapshot now = kestova::takeSnapshot(fileNameBytes(path));
        switch (kestova::compareSnapshots(*child->OnDisk, now)) {
        case kestova::DiskChange::None:
            break;
        case kestova::DiskChange::Deleted:
            child->DeletedOnDisk();
            break;
        // Modified windows are only gathered here and asked about after the loop, so one question
        // covers them all.
        case kestova::DiskChange::Changed:
            if (child->RichEdit1->Modified())
                modified.append(child);
            else
                runCommand(m_prompts, [&child] { child->Reload(); });
            break;
        }
    }
    // Cleared before the question, so a change reported while it is open is kept for the next
    // Check.
    m_suspects.clear();

    if (!modified.isEmpty()) {
        QString question;
        if (modified.size() == 1) {
            question = modified.front()->Caption() +
                       QStringLiteral(" has been changed on disk.  Reload it and lose your changes?");
        } else {
            question = QStringLiteral("These files have been changed on disk:\n");
            for (const auto &child : std::as_const(modified))
                question += QLatin1Char('\n') + child->Caption();
            question += QStringLiteral("\n\nReload them and lose your changes?");
        }
        const bool reload = m_prompts.ask(question);
        // The list holds QPointers, so a window closed while the question was open reads as null
        // and is skipped.
        for (const auto &child : std::as_const(modified)) {
            if (!child)
                continue;
            if (reload)
                runCommand(m_prompts, [&child] { child->Reload(); });
            else // The user keeps the text: the file as it is now is no news any more.
                child->NoteFileState(kestova::takeSnapshot(fileNameBytes(child->Caption())));
        }
    }
    m_checking = false;
    // Watches again a file that was lost and has come back, once its window's snapshot says it
    // exists.
    sync();
}
