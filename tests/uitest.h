#pragma once
// Shared by the window tests: scripted answers for every modal question, so
// no test ever blocks on a box or a picker.
#include "base/ui/Prompts.h"
#include "output/framepacing.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <deque>
#include <functional>
#include <sys/resource.h>

class ScriptedPrompts final : public Prompts {
public:
    QStringList messages;   // plain boxes, in order
    QStringList errors;     // error boxes, in order
    QStringList questions;  // confirmation questions, in order
    int beeps = 0;

    std::deque<Answer> answers;
    QStringList yesNoQuestions;  // Yes/No questions, in order
    QStringList yesNoTitles;     // the title of each
    std::deque<bool> yesNoAnswers; // an empty script answers No
    std::deque<std::optional<QString>> files;       // open and save pickers
    std::deque<std::optional<QString>> directories; // directory pickers
    std::deque<std::optional<QFont>> fonts;
    QStringList openFilters, openStartNames;
    QList<Picker> openPickers;
    QList<QFont> fontsOffered;
    // Acts on a modal dialog instead of a user; returns whether it ended with OK.
    std::deque<std::function<bool(QDialog &)>> modals;

    // Runs while a plain box would be up, as its own event loop runs.
    std::function<void()> whileMessageShows;

    void message(const QString &text) override
    {
        messages << text;
        if (whileMessageShows)
            whileMessageShows();
    }
    void error(const QString &text) override { errors << text; }
    Answer confirm(const QString &text) override
    {
        questions << text;
        return answers.empty() ? Answer::Cancel : take(answers);
    }
    bool ask(const QString &text) override { return yesOrNo(QStringLiteral("Confirm"), text); }
    bool askYesNo(const QString &text) override { return yesOrNo(applicationTitle, text); }
    std::optional<QString> openFile(Picker picker, const QString &filter, const QString &startName) override
    {
        openPickers << picker;
        openFilters << filter;
        openStartNames << startName;
        return take(files);
    }
    std::optional<QString> saveFile() override { return take(files); }
    std::optional<QString> directory() override { return take(directories); }
    std::optional<QFont> font(const QFont &initial) override
    {
        fontsOffered << initial;
        return take(fonts);
    }
    bool execModal(QDialog &dialog) override
    {
        if (modals.empty()) {
            QTest::qFail("a modal dialog was shown that the test did not expect", __FILE__, __LINE__);
            return false;
        }
        auto act = std::move(modals.front());
        modals.pop_front();
        return act(dialog);
    }
    void beep() override { ++beeps; }

private:
    bool yesOrNo(const QString &title, const QString &text)
    {
        yesNoTitles << title;
        yesNoQuestions << text;
        return !yesNoAnswers.empty() && take(yesNoAnswers);
    }
    // The next scripted answer; an empty script answers as Cancel would.
    // GCC 12 wrongly sees a moved std::optional<QString> as maybe uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    template <typename T> static T take(std::deque<T> &queue)
    {
        if (queue.empty())
            return T{};
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
#pragma GCC diagnostic pop
};

// Runs the event loop as the program does, until `done` (given the paints
// so far) or 20 s, and counts the paints of `widget` meanwhile: the test's
// own waits handle events only every few milliseconds, and would pace any
// view.
struct Painted {
    int paints;
    qint64 ms;
    // A paint a frame at most, and a few more for where the stream began
    // and ended.
    bool oncePerFrame() const
    {
        return paints >= 1 && paints <= ms / kestova::FramePacer::frame.count() + 3;
    }
    QByteArray text() const { return QByteArray::number(paints) + " paints in " + QByteArray::number(ms) + " ms"; }
};
inline Painted paintsUntil(QWidget *widget, const std::function<bool(int paints)> &done)
{
    struct Count : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } count;
    widget->installEventFilter(&count);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.callOnTimeout([&] {
        if (done(count.paints) || clock.elapsed() > 20000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return {count.paints, clock.elapsed()};
}

// Whether `widget` paints what changes in it: a view held back from
// painting must not stay so.
inline bool paintsAgain(QWidget *widget)
{
    widget->update();
    return paintsUntil(widget, [](int paints) { return paints > 0; }).paints > 0;
}

// A file's bytes, or "<absent>" when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Runs `act` with a file-size limit of `bytes`, so a longer write fails part
// way; its signal, as the program starts with it, must not end the program.
inline void withFileSizeLimit(rlim_t bytes, const std::function<void()> &act)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_DFL);
    rlimit small{bytes, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    act();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The main window's parts by object name, as a user or a screen reader finds
// them; a name that is not there fails the test where it is asked for.
template <typename T> T *part(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}
inline QAction *item(const QObject &window, const QString &name) { return part<QAction>(window, name); }
inline QToolButton *button(const QObject &window, const QString &name) { return part<QToolButton>(window, name); }
inline QMenu *menu(const QObject &window, const QString &name) { return part<QMenu>(window, name); }

// A folder of one test's own: the settings are read from and written to
// it (an empty settings file, so no first-start question), and the files
// the test works on are written there.
class TestFolder : public QTemporaryDir {
public:
    TestFolder()
    {
        qputenv("XDG_CONFIG_HOME", path().toUtf8());
        write("TOLVANE.INI", "");
    }
    // Writes a file, its folders made first; returns its path.
    QString write(const QString &name, const QByteArray &text) const
    {
        const QString file = filePath(name);
        QDir().mkpath(QFileInfo(file).path());
        writeAll(file, text);
        return file;
    }
};

// Shows a main window and lets its first showing end: the settings are read
// and the start-up file is opened.
inline void showAndStart(QWidget &window)
{
    window.show();
    QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
}

// Runs `show`, which opens a modal dialog of type T through the real
// pickers and boxes, and acts on that dialog as a user would: every 10 ms
// while it is up, since a busy dialog may not take the first try. One that
// never closes is cancelled after 500 tries, so the test fails, not hangs.
template <typename T> void whileModal(const std::function<void(T &)> &act, const std::function<void()> &show)
{
    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++tries > 500)
            dialog->reject();
        else
            act(*dialog);
    });
    poll.start(10);
    show();
}
