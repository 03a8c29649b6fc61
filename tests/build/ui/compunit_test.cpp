// The output window of a compile, driven by a stand-in compiler that prints
// what its source file tells it to, and by the real javac.
#include "editor/ui/Childwin.h"
#include "base/ui/ExceptionGuard.h"
#include "editor/ui/RichEdit.h"
#include "build/ui/compunit.h"
#include "base/errors.h"
#include "output/processjob.h"
#include "uitest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/resource.h>

namespace {

const std::string standin = KESTOVA_STANDIN_COMPILER;

// A default-built directory_iterator is the end marker, so the distance between the two is the
// number of entries. A directory that can't be opened throws.
int entriesIn(const char *dir)
{
    return int(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}
// The listing holds a descriptor of its own while it runs and counts that too, so compare two of
// these counts rather than reading one as exact.
int openDescriptors() { return entriesIn("/proc/self/fd"); }

// The name keeps the newline that the kernel ends it with, which is harmless as names are compared
// only with each other. A thread that ends between being listed and being opened gives an empty
// name and so isn't counted.
QByteArray threadName(const std::filesystem::path &task)
{
    QFile comm(QString::fromStdString((task / "comm").string()));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
}

// Threads of our own: Qt names its pool and watchdog threads, while ours keep
// the program's name.
int runningThreads()
{
    const QByteArray ours = threadName("/proc/self");
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        count += threadName(task.path()) == ours;
    return count;
}

// allWidgets also holds widgets that were never shown or never got a parent, so a window left over
// from a start that failed halfway is counted.
int outputWindows()
{
    int count = 0;
    for (QWidget *w : QApplication::allWidgets())
        count += qobject_cast<TCompOutForm *>(w) != nullptr;
    return count;
}

// Splits after each '\n' and keeps the break, so joining the pieces gives the text back.
// "whole\npartial" becomes "whole\n" and "partial"; empty text gives no lines.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        // With no further break, the rest of the text is the last line, and start then reaches the
        // end of the text and stops the loop.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

// Whether `text` is the lines of `out` and of `err`, each whole and each
// stream in its own order, interleaved in some way.
bool isLineInterleaving(const QByteArray &text, const QByteArray &out, const QByteArray &err)
{
    const auto outLines = linesOf(out), errLines = linesOf(err);
    qsizetype o = 0, e = 0;
    // A line that fits both streams is credited to `out` and the walk never goes back, so the
    // streams compared should have no line in common, as in the rows below. A last line without a
    // break can match only at the very end of the text, since anything after it would be joined to
    // it.
    for (const QByteArray &line : linesOf(text)) {
        if (o < outLines.size() && line == outLines[o])
            ++o;
        else if (e < errLines.size() && line == errLines[e])
            ++e;
        else
            return false;
    }
    // Both streams must be used up, or output that went missing would pass.
    return o == outLines.size() && e == errLines.size();
}

} // namespace

class CompunitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Takes the place of the message boxes: it records messages and errors, and runs
    // whileMessageShows while a message is up.
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<QMdiArea> area;
    // Value of RunningReaders when the current test began; tests compare against this rather than
    // against zero.
    int readersBefore = 0;
    // Taken once for the whole run, so a thread left behind by one test isn't absorbed into the
    // next test's starting count.
    int threadsBefore = 0;

    QString path(const QString &name) const { return dir->filePath(name); }

    // A source file for the stand-in: its directives, one a line.
    std::string source(const QString &name, const QByteArray &directives) const
    {
        QFile f(path(name));
        // QVERIFY can't be used in a function that returns a value, so a failed write ends the
        // whole run. The file is flushed and closed when `f` goes out of scope, before the caller
        // can start the compiler on it.
        if (!f.open(QIODevice::WriteOnly) || f.write(directives) != directives.size())
            qFatal("cannot write %s", qPrintable(name));
        return path(name).toStdString();
    }

    // What the compile command does: start, name the window, show it.
    TCompOutForm *compile(const std::vector<std::string> &argv, const QString &sourceName,
                          TMDIChild *owner = nullptr)
    {
        // Start comes first: when it fails, nothing has been named or added to the area. The
        // verdict's text begins with SourceName, so the name is set here before the event loop
        // runs again. Callers keep the result in a QPointer because the window deletes itself
        // after a silent compile.
        TCompOutForm *form = TCompOutForm::Start(*prompts, owner, argv);
        if (owner)
            owner->OutputStarted(form);
        form->SourceName = sourceName;
        form->SetCaption(QStringLiteral("Compiling ") + sourceName + QStringLiteral(" ..."));
        area->addSubWindow(form);
        form->show();
        return form;
    }

    // Creates the empty file that a `waitfor` directive is waiting for. A failed open marks the
    // test as failed but returns only from this helper.
    void touch(const QString &name)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        // The thread that starts our programs stays for the program's life:
        // it is there before the count, as after any earlier compile.
        { kestova::ProcessJob first({"/bin/true"}, {[](kestova::Stream, std::string_view) {}, [](kestova::Stream) {}, {}}); }
        threadsBefore = runningThreads();
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<ScriptedPrompts>();
        area = std::make_unique<QMdiArea>();
        area->show();
        // Read last, once cleanup() of the test before has waited for its readers to end.
        readersBefore = RunningReaders;
    }
    void cleanup()
    {
        // Every compile of a test has ended and let go of its reader
        // threads before the next starts.
        QTRY_COMPARE(RunningReaders, readersBefore);
        // RunningReaders is the program's own tally; this asks the kernel, and so also notices a
        // thread that the tally doesn't cover.
        QTRY_COMPARE(runningThreads(), threadsBefore);
        // The windows go with the area, while the `prompts` they were started with still exists;
        // init() replaces that later.
        area.reset();
        dir.reset();
    }

    void silentCompilerClosesTheWindow()
    {
        QPointer<TCompOutForm> form = compile({standin, "-g", source("Quiet.java", "# prints nothing\n")},
                                              QStringLiteral("\"my Quiet.java\""));
        // One reader for standard output and one for standard error, both already counted when
        // Start returns, since no event loop has run yet.
        QCOMPARE(RunningReaders, readersBefore + 2);
        QVERIFY(form->ReadersRunning());
        QTRY_VERIFY(form.isNull());
        // The name appears exactly as given, quotes included, and without "Possible errors!"
        // because nothing was printed.
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("\"my Quiet.java\" done compiling.")});
        QCOMPARE(RunningReaders, readersBefore);
    }

    void outputShownAsWritten_data()
    {
        QTest::addColumn<QByteArray>("directives");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("lines on standard output") << QByteArray("out first line\nout second\\tline\n")
                                                  << QByteArray("first line\nsecond\tline\n") << QByteArray();
        QTest::newRow("standard error alone") << QByteArray("err Oops.java:1: error: boom\n") << QByteArray()
                                              << QByteArray("Oops.java:1: error: boom\n");
        // `rawout` adds no break, so the directive spells out CR LF itself. The expected bytes
        // need the explicit length 9, because the NUL after `a` would otherwise end the literal
        // there.
        QTest::newRow("NUL, invalid UTF-8, CR LF") << QByteArray("rawout a\\0b\\xff\\xfe c\\r\\n\n")
                                                   << QByteArray("a\0b\xff\xfe c\r\n", 9) << QByteArray();
        QTest::newRow("last line without a break") << QByteArray("err whole\nrawerr partial\n")
                                                   << QByteArray() << QByteArray("whole\npartial");
        // Three lines of 300 bytes, counting the break: 299 letters and a '\n'. They must come out
        // whole although they are written in smaller parts.
        QTest::newRow("300-byte lines written in pieces")
            << QByteArray("pieces out 3 300 7 200\n")
            << QByteArray(299, 'a') + '\n' + QByteArray(299, 'b') + '\n' + QByteArray(299, 'c') + '\n'
            << QByteArray();
        // Lines of 300 and 260 bytes tell the streams apart. With `nobreak` the last error line
        // has a 260th letter where its break would be. The totals are 4 x 300 = 1200 and 4 x 260 =
        // 1040 bytes, so the window should hold 2240.
        QTest::newRow("both streams, lines in pieces")
            << QByteArray("pieces out 4 300 11 100\npieces err 4 260 5 100 nobreak\n")
            << QByteArray(299, 'a') + '\n' + QByteArray(299, 'b') + '\n' + QByteArray(299, 'c') + '\n' +
                   QByteArray(299, 'd') + '\n'
            << QByteArray(259, 'a') + '\n' + QByteArray(259, 'b') + '\n' + QByteArray(259, 'c') + '\n' +
                   QByteArray(260, 'd');
    }
    void outputShownAsWritten()
    {
        QFETCH(QByteArray, directives);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QPointer<TCompOutForm> form =
            compile({standin, "-g", source("Some File.java", directives)}, QStringLiteral("\"Some File.java\""));
        // The verdict comes after all the output, so once it has been recorded the text can be
        // compared without more waiting.
        QTRY_COMPARE(prompts->messages.size(), 1);
        QCOMPARE(prompts->messages[0],
                 QStringLiteral("\"Some File.java\" done compiling.\n\nPossible errors!"));
        // Unlike after a silent compile, the window stays open so that the output can be read.
        QVERIFY(form);
        // The caption joins the two sentences directly, where the message has a blank line between
        // them.
        QCOMPARE(form->Caption(), QStringLiteral("\"Some File.java\" done compiling.Possible errors!"));
        const std::string_view bytes = form->RichEdit1->Bytes();
        const QByteArray text(bytes.data(), qsizetype(bytes.size()));
        // Checked before the content, so that lost or doubled bytes show up as plain numbers.
        QCOMPARE(text.size(), out.size() + err.size());
        // Percent encoding keeps NUL and invalid UTF-8 readable in the failure message.
        QVERIFY2(isLineInterleaving(text, out, err), text.toPercentEncoding().constData());
        QVERIFY(!form->ReadersRunning());
        QVERIFY(form->close());
        QTRY_VERIFY(form.isNull());
    }

    void refusesToCloseWhileItsReadersRun()
    {
        // The compiler is stuck until `go` exists, so its readers are certain to be running during
        // the checks that follow.
        QPointer<TCompOutForm> form = compile(
            {standin, source("Slow.java", "waitfor " + path("go").toUtf8() + "\nerr Slow.java:3: warning\n")},
            QStringLiteral("Slow.java"));
        QVERIFY(!form->CloseQuery());
        QVERIFY(!form->close());
        // Lets queued events run, so a deletion wrongly posted by close() would take effect before
        // `form` is checked.
        QTest::qWait(0);
        QVERIFY(form);
        QVERIFY(prompts->messages.isEmpty());

        touch(QStringLiteral("go"));
        QTRY_COMPARE(prompts->messages, QStringList{QStringLiteral("Slow.java done compiling.\n\nPossible errors!")});
        QVERIFY(form->CloseQuery());
        QVERIFY(form->close());
        QTRY_VERIFY(form.isNull());
    }

    // A compiler that hangs, ignores SIGTERM and leaves a child holding its
    // output is ended by Stop: the verdict comes, the window may close, and
    // the compile reports that it did not succeed.
    void stopEndsAHungCompile()
    {
        // Empty until the callback runs, which keeps "not told yet" apart from "told that it
        // failed".
        std::optional<bool> succeeded;
        // Start is called directly because compile() has no way to pass a callback.
        TCompOutForm *started = TCompOutForm::Start(
            *prompts, nullptr, {standin, source("Hung.java", "ignoreterm\nout working\nfork\nsleep 600000\n")}, {},
            [&succeeded](bool ok) { succeeded = ok; });
        QPointer<TCompOutForm> form(started);
        started->SourceName = QStringLiteral("Hung.java");
        area->addSubWindow(started);
        started->show();
        // Directives run in order, so once "working" is shown the compiler is already ignoring
        // SIGTERM and Stop meets the hard case.
        QTRY_COMPARE(form->RichEdit1->Bytes(), std::string_view("working\n"));
        QVERIFY(form->Running());
        QVERIFY(!form->close());

        form->Stop();
        // Twice the usual five seconds of QTRY, as the compiler doesn't end on SIGTERM.
        QTRY_VERIFY_WITH_TIMEOUT(succeeded.has_value(), 10000);
        QCOMPARE(*succeeded, false);
        QVERIFY(!form->Running());
        // The printed line alone accounts for "Possible errors!"; compiles that succeed get the
        // same words when they print something.
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("Hung.java done compiling.\n\nPossible errors!")});
        QVERIFY(form->close());
    }

    // The verdict's box runs an event loop of its own; the compile is told
    // over only once the box has been answered, whatever arrives meanwhile.
    void compileEndsAfterTheVerdictBox()
    {
        std::optional<bool> succeeded;
        bool endedDuringBox = false;
        // qWait runs a nested event loop, as a real box would, so the news of the compiler's end
        // has its chance to be delivered while the message is up.
        prompts->whileMessageShows = [&] {
            QTest::qWait(300); // more than enough for the compiler's end to be told
            endedDuringBox = succeeded.has_value();
        };
        // Its output ends before it does, so the box is up when it ends.
        TCompOutForm *started = TCompOutForm::Start(
            *prompts, nullptr, {standin, source("Warn.java", "err W.java:1: warning: w\nclose\nsleep 100\n")}, {},
            [&succeeded](bool ok) { succeeded = ok; });
        started->SourceName = QStringLiteral("Warn.java");
        area->addSubWindow(started);
        started->show();
        QTRY_VERIFY(succeeded.has_value());
        QCOMPARE(prompts->messages.size(), 1);
        QVERIFY(!endedDuringBox);
        // The callback reports how the process ended, while the verdict goes by whether anything
        // was printed. A compile with a warning is therefore a success with "Possible errors!".
        QCOMPARE(*succeeded, true);
    }

    // What the compiler printed is not an edit of the user's: Undo takes back
    // only what was typed, and the output stays.
    void undoTakesBackTypingNotOutput()
    {
        QPointer<TCompOutForm> form = compile(
            {standin, source("Note.java", "waitfor " + path("go").toUtf8() + "\nout printed\n")},
            QStringLiteral("Note.java"));
        TRichEdit &edit = *form->RichEdit1;
        edit.setFocus();
        // Typed while the compiler waits, so the note is in the editor first and the output is
        // appended after it.
        QTest::keyClicks(&edit, QStringLiteral("my note "));
        touch(QStringLiteral("go"));
        QTRY_COMPARE(prompts->messages.size(), 1);
        QCOMPARE(QByteArray(edit.Bytes().data(), qsizetype(edit.Bytes().size())), QByteArray("my note printed\n"));
        // Had the output been recorded as an edit, this would take back "printed\n", the later
        // change, and leave the note.
        edit.undo();
        QCOMPARE(QByteArray(edit.Bytes().data(), qsizetype(edit.Bytes().size())), QByteArray("printed\n"));
        // The typing was the only undo step; nothing stands for the output.
        QVERIFY(!edit.isUndoAvailable());
    }

    // A key typed into the window of a compiler that prints nothing does not
    // make its verdict "Possible errors!".
    void typingIntoAQuietCompileKeepsItsVerdict()
    {
        QPointer<TCompOutForm> form =
            compile({standin, source("Quiet.java", "waitfor " + path("go").toUtf8() + "\n")}, QStringLiteral("Quiet.java"));
        form->RichEdit1->setFocus();
        QTest::keyClicks(form->RichEdit1, QStringLiteral("x"));
        // The editor is no longer empty, so a verdict drawn from its contents would be wrong; it
        // has to come from what the streams delivered.
        QCOMPARE(form->RichEdit1->LineCount(), 1);
        touch(QStringLiteral("go"));
        QTRY_COMPARE(prompts->messages, QStringList{QStringLiteral("Quiet.java done compiling.")});
        QTRY_VERIFY(form.isNull());
    }

    // Arriving output never moves the caret or the selection, and scrolls
    // into view only while the view is at the end.
    void outputLeavesCaretAndScrolledViewAlone()
    {
        // Two gates split the output into three stages, so the line count stands still at 2 and at
        // 302 while the caret and the view are set up and checked.
        QPointer<TCompOutForm> form = compile({standin, source("Many.java", "out first\nout second\n"
                                                                            "waitfor " + path("more").toUtf8() + "\n"
                                                                            "pieces out 300 10 10 0\n"
                                                                            "waitfor " + path("last").toUtf8() + "\n"
                                                                            "pieces err 300 10 10 0\n")},
                                              QStringLiteral("Many.java"));
        TRichEdit &edit = *form->RichEdit1;
        QTRY_COMPARE(edit.LineCount(), 2);
        const long onScreen = edit.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        // More than 2 lines must fit, so that the view starts at the end of the text, and fewer
        // than 300, so that the next batch has to scroll it.
        QVERIFY2(onScreen > 2 && onScreen < 300, QByteArray::number(int(onScreen)));
        edit.SetSelection(0, 5); // "first", to copy it

        touch(QStringLiteral("more"));
        QTRY_COMPARE(edit.LineCount(), 302);
        QCOMPARE(std::pair(edit.SelStart(), edit.SelLength()), std::pair(0LL, 5LL));
        // The view was at the end, so it followed: the last line is in sight.
        QCOMPARE(edit.firstVisibleLine() + onScreen, edit.lines());

        // The view is now away from the end, so the next 300 lines must arrive without moving it.
        edit.setFirstVisibleLine(0); // the user scrolls back up
        touch(QStringLiteral("last"));
        QTRY_COMPARE(prompts->messages.size(), 1);
        QCOMPARE(edit.LineCount(), 602);
        QCOMPARE(edit.firstVisibleLine(), 0);
        QCOMPARE(std::pair(edit.SelStart(), edit.SelLength()), std::pair(0LL, 5LL));

        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("1st"));
        // Typing replaces the selected "first" with "1st", which proves that the selection still
        // covers those bytes after 600 more lines. "1st\n" and "second\n" make the 11 bytes
        // compared.
        QVERIFY(edit.Bytes().substr(0, 11) == "1st\nsecond\n");
    }

    // Output that comes in many small pieces is painted once a frame, not
    // once a piece; what arrives in a frame is painted at its end, and all of
    // it by the verdict.
    void outputPaintedOncePerFrame()
    {
        // The pauses set the burst of 200 lines apart from the single lines before and after it,
        // so its painting can be measured alone.
        QPointer<TCompOutForm> form = compile(
            {standin, source("Slow.java", "out first\nsleep 300\npieces out 200 20 20 1000\nsleep 300\nout last\n")},
            QStringLiteral("Slow.java"));
        TRichEdit &edit = *form->RichEdit1;
        QTRY_COMPARE(edit.LineCount(), 1);
        // Nothing more comes for a while: what was held back is painted.
        QTRY_VERIFY(edit.viewport()->updatesEnabled());
        // Measuring begins only once the burst has begun, which keeps the pause before it out of
        // the measured time.
        QTRY_VERIFY(edit.LineCount() > 1);
        // 201 is the first line plus the burst of 200.
        const Painted stream = paintsUntil(edit.viewport(), [&](int) { return edit.LineCount() == 201; });
        QCOMPARE(edit.LineCount(), 201);
        // The burst must last over several frames, or painting once a frame would prove nothing.
        // The bound is half of the expected 200 ms, since some lines arrive before measuring
        // begins.
        QVERIFY2(stream.ms >= 100, stream.text()); // 200 pieces a millisecond apart
        QVERIFY2(stream.oncePerFrame(), stream.text());
        QTRY_VERIFY(edit.viewport()->updatesEnabled());

        // Holding back paints during the burst must not leave the editor unable to repaint later.
        QVERIFY(paintsAgain(edit.viewport()));

        // Checked while the message is up, because the user looks at the output behind the box at
        // that moment.
        prompts->whileMessageShows = [&] { QVERIFY(edit.viewport()->updatesEnabled()); };
        QTRY_COMPARE(prompts->messages.size(), 1);
        QCOMPARE(edit.LineCount(), 202);
        QVERIFY(paintsAgain(edit.viewport()));
    }

    // The editor window stays while any compile it started runs, not only
    // its latest one: closing it would take the running one's output window.
    void editorStaysWhileAnyOfItsCompilesRuns()
    {
        // The slow compile is started first and the quick one second, so an editor that kept track
        // of only its latest compile would agree to close once the quick one ended.
        auto *editor = new TMDIChild(*prompts);
        area->addSubWindow(editor);
        editor->show();
        QPointer<TMDIChild> alive(editor);
        QPointer<TCompOutForm> slow = compile(
            {standin, source("Slow.java", "waitfor " + path("go").toUtf8() + "\nout late\n")},
            QStringLiteral("Slow.java"), editor);
        QPointer<TCompOutForm> quick = compile({standin, source("Quick.java", "")}, QStringLiteral("Quick.java"), editor);
        QTRY_VERIFY(quick.isNull());
        QVERIFY(!editor->close());
        QTest::qWait(0);
        QVERIFY(alive && slow);

        touch(QStringLiteral("go"));
        // The first message is the quick compile's, so the slow one's verdict is at index 1.
        QTRY_COMPARE(prompts->messages.size(), 2);
        QCOMPARE(prompts->messages[1], QStringLiteral("Slow.java done compiling.\n\nPossible errors!"));
        QVERIFY(editor->close());
        // The slow compile's window is never closed by itself; it has to go along with the editor.
        QTRY_VERIFY(alive.isNull() && slow.isNull());
    }

    void overlappingCompilesEachGetTheirOwnVerdict()
    {
        QPointer<TCompOutForm> loud = compile(
            {standin, source("Loud.java", "waitfor " + path("loud").toUtf8() + "\nout loud\n")},
            QStringLiteral("Loud.java"));
        QPointer<TCompOutForm> quiet =
            compile({standin, source("Quiet.java", "waitfor " + path("quiet").toUtf8() + "\n")},
                    QStringLiteral("Quiet.java"));
        // Two readers for each of the two compiles.
        QCOMPARE(RunningReaders, readersBefore + 4);

        // The compile started last ends first, so a verdict handed out in starting order would
        // reach the wrong window.
        touch(QStringLiteral("quiet"));
        QTRY_VERIFY(quiet.isNull());
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("Quiet.java done compiling.")});
        QCOMPARE(RunningReaders, readersBefore + 2);
        QVERIFY(loud->ReadersRunning());
        QVERIFY(!loud->close());

        touch(QStringLiteral("loud"));
        QTRY_COMPARE(prompts->messages.size(), 2);
        QCOMPARE(prompts->messages[1], QStringLiteral("Loud.java done compiling.\n\nPossible errors!"));
        QCOMPARE(loud->Caption(), QStringLiteral("Loud.java done compiling.Possible errors!"));
        // The loud window is still open here; its readers have ended all the same, and cleanup()
        // removes it with the area.
        QCOMPARE(RunningReaders, readersBefore);
    }

    void failedStartLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("error");
        // A missing file and a directory fail for different reasons in the system, yet the user is
        // told the same thing.
        QTest::newRow("missing compiler") << QStringLiteral("/nonexistent/bin/javac")
                                          << QStringLiteral("CreateProcess failed.");
        QTest::newRow("a directory, not a program") << QStringLiteral("/usr/bin")
                                                    << QStringLiteral("CreateProcess failed.");
    }
    void failedStartLeavesNothingBehind()
    {
        QFETCH(QString, program);
        QFETCH(QString, error);
        // Counted just before the attempt, so that whatever the failed start leaves behind shows
        // as a difference.
        const int windows = outputWindows();
        const int descriptors = openDescriptors();
        // runCommand turns the failure into an entry in prompts->errors, and the rest of compile()
        // after Start isn't reached.
        runCommand(*prompts, [&] { compile({program.toStdString(), "-g", "X.java"}, QStringLiteral("X.java")); });
        QCOMPARE(prompts->errors, QStringList{error});
        QVERIFY(prompts->messages.isEmpty());
        QCOMPARE(RunningReaders, readersBefore);
        // No event loop has run since the failure, so the window must already be destroyed, not
        // just queued for deletion.
        QCOMPARE(outputWindows(), windows);
        QCOMPARE(openDescriptors(), descriptors);

        // and the next compile works
        QPointer<TCompOutForm> form = compile({standin, source("Next.java", "")}, QStringLiteral("Next.java"));
        QTRY_VERIFY(form.isNull());
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("Next.java done compiling.")});
    }

    void pipeFailureIsToldThenAbandoned_data()
    {
        QTest::addColumn<int>("freeBelowLimit");
        QTest::addColumn<QString>("message");
        // A pipe takes two descriptors. With 1 free the first pipe already fails; with 3 the first
        // takes two and the second finds just one left.
        QTest::newRow("output pipe") << 1 << QStringLiteral("Error Creating output pipe");
        QTest::newRow("error pipe") << 3 << QStringLiteral("Error Creating error pipe");
    }
    void pipeFailureIsToldThenAbandoned()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizers' own checks open files, which the lowered descriptor limit forbids");
#endif
        QFETCH(int, freeBelowLimit);
        QFETCH(QString, message);
        // Written before the limit is lowered, since creating the file needs a descriptor too.
        const std::string src = source("P.java", "out never\n");
        const int windows = outputWindows();
        const int descriptors = openDescriptors();
        // Lower the descriptor limit so that exactly `freeBelowLimit` free
        // descriptor numbers stay usable.
        int limit = 0;
        // fcntl fails on a number that isn't open, so this walks upwards until it has met one free
        // number more than wanted. With 0 to 9 open and freeBelowLimit 1, it finds 10 and 11 free
        // and leaves limit at 12.
        for (int free = 0; free <= freeBelowLimit; ++limit)
            free += ::fcntl(limit, F_GETFD) < 0;
        // Steps back onto the extra free number. Numbers from the limit upwards are refused, so in
        // that example a limit of 11 leaves just 10 usable.
        --limit;
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        // Only the soft limit changes; the hard limit stays as it was, so the old value can be put
        // back without privileges.
        rlimit lowered = old;
        lowered.rlim_cur = rlim_t(limit);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        runCommand(*prompts, [&] { TCompOutForm::Start(*prompts, nullptr, {standin, src}); });
        // Restored before the results are compared: a failing comparison returns at once and would
        // leave the limit low for later tests, and openDescriptors() needs a descriptor itself.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);

        QCOMPARE(prompts->messages, QStringList{message});
        // The message has already told the user, so the error that abandons the command carries no
        // text.
        QCOMPARE(prompts->errors, QStringList{QString()});
        QCOMPARE(RunningReaders, readersBefore);
        QCOMPARE(outputWindows(), windows);
        QCOMPARE(openDescriptors(), descriptors);
    }

    void ownerDestroyedWhileCompiling()
    {
        auto *editor = new TMDIChild(*prompts);
        area->addSubWindow(editor);
        editor->show();
        // Output keeps coming after both windows are gone.
        QPointer<TCompOutForm> form =
            compile({standin, source("Gone.java", "out before\nwaitfor " + path("go").toUtf8() +
                                                      "\nflood 1\nerr after\n")},
                    QStringLiteral("Gone.java"), editor);
        // Output has arrived, so the readers are at work when the windows go.
        QTRY_VERIFY(form->RichEdit1->LineCount() > 0);

        // Deleting the editor skips the close() that would be refused during a compile, and the
        // output window goes with it at once.
        delete editor;
        QVERIFY(form.isNull());
        touch(QStringLiteral("go"));
        // With no window left to receive it, the remaining output must still be read to its end,
        // or the readers would never finish.
        QTRY_COMPARE(RunningReaders, readersBefore);
        QVERIFY(prompts->messages.isEmpty());
    }

    void realJavac_data()
    {
        QTest::addColumn<QByteArray>("code");
        // Whether the window should close by itself: javac prints nothing for sound code and
        // reports the missing value in the broken one.
        QTest::addColumn<bool>("closes");
        QTest::newRow("good") << QByteArray("public class Hello {\n"
                                            "    public static void main(String[] a) { System.out.println(\"hi\"); }\n"
                                            "}\n")
                              << true;
        QTest::newRow("broken") << QByteArray("public class Hello {\n    int x = ;\n}\n") << false;
    }
    void realJavac()
    {
        const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
        if (javac.isEmpty()) {
            // A build machine without a JDK must not pass for one that compiled.
            if (qgetenv("CI") == "true")
                QFAIL("no javac on PATH, and in CI the real-javac tests must run");
            QSKIP("no javac on PATH");
        }
        QFETCH(QByteArray, code);
        QFETCH(bool, closes);
        // The full path also serves as the source name, so the messages below begin with it.
        const QString file = QString::fromStdString(source("Hello.java", code));
        QPointer<TCompOutForm> form =
            compile({javac.toStdString(), "-d", dir->path().toStdString(), file.toStdString()}, file);
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 120000);
        if (closes) {
            QCOMPARE(prompts->messages, QStringList{file + QStringLiteral(" done compiling.")});
            QTRY_VERIFY(form.isNull());
            // The -d option sends the class file into the test's directory; finding it there shows
            // that javac really compiled.
            QVERIFY(QFile::exists(path(QStringLiteral("Hello.class"))));
        } else {
            QCOMPARE(prompts->messages, QStringList{file + QStringLiteral(" done compiling.\n\nPossible errors!")});
            QVERIFY(form);
            const std::string_view bytes = form->RichEdit1->Bytes();
            const QByteArray text(bytes.data(), qsizetype(bytes.size()));
            // `int x = ;` is on the second line of the broken source, and javac puts the file and
            // line before its error.
            QVERIFY2(text.contains((file + QStringLiteral(":2: error:")).toUtf8()), text.constData());
            QCOMPARE(form->Caption(), file + QStringLiteral(" done compiling.Possible errors!"));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(CompunitTest)
#include "compunit_test.moc"
