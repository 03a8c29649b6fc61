#pragma once
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class Prompts;
class TMDIChild;

// Notices files of editor windows that another program changed or deleted.
// Only the open files are watched (inotify through Qt's watcher, so nothing
// runs while nothing changes); what it reported is dealt with when Check
// runs, as a window becomes active or the program gets the focus back.
class TDiskWatch : public QObject {
    Q_OBJECT
public:
    explicit TDiskWatch(Prompts &prompts, QObject *parent = nullptr);

    // From now on the window's file is watched whenever the window has read
    // or written it.
    void Follow(TMDIChild *child);

    // An unmodified window whose file changed reads it again; modified ones
    // are named in one question whether to reload them; a window whose file
    // was deleted says so and keeps its text.
    void Check();

private:
    void fileChanged(const QString &path);
    void sync();

    Prompts &m_prompts;
    QFileSystemWatcher m_watcher;
    QList<QPointer<TMDIChild>> m_children;
    QSet<QString> m_suspects; // paths the watcher reported since the last check
    bool m_checking = false;  // a question of Check's is open
};
