// A file that is one long line (a minified page), opened as the user opens
// it: given on the command line to the shown main window. Prints the time
// until the window shows the text, the longest the main thread went without
// running a 1 ms timer from the start until a second after that (colouring
// in the background included), the first key typed at the end of the line,
// the median key at the end and in the middle, each with the events it
// leaves behind (painting included), and whether the saved file holds
// exactly the bytes read plus the keys typed.
//   bench_longline [--bare] [--keys N] FILE
// The file is saved over: give it a copy.
// --bare hands the same bytes to a bare editor instead (no lexer, none of
// the program's own work): what the text control alone costs.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "stallwatch.h"
#include "startupwindow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paints of a widget, to tell that each timed key was shown.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void settle(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    benchWaitFor([&] { return Clock::now() >= until; });
}

double keyMs(QsciScintilla *edit)
{
    const auto t = Clock::now();
    QTest::keyClick(edit, Qt::Key_X);
    QApplication::processEvents();
    return benchElapsedMs(t);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Typing {
    double first = 0;
    std::vector<double> end, middle;
    QByteArray expected; // the text the keys should have made
};

// The first key and keys-1 more at the end of the text, then keys in its
// middle (the caret put there with a click's worth of work: one message).
Typing type(QsciScintilla *edit, const QByteArray &original, int keys)
{
    Typing t;
    edit->setFocus();
    edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    t.first = keyMs(edit);
    for (int i = 1; i < keys; ++i)
        t.end.push_back(keyMs(edit));
    const long middle = original.size() / 2;
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(middle));
    QApplication::processEvents();
    for (int i = 0; i < keys; ++i)
        t.middle.push_back(keyMs(edit));
    t.expected = original.left(middle) + QByteArray(keys, 'x') + original.mid(middle) + QByteArray(keys, 'x');
    return t;
}

struct Run {
    double openMs = 0;
    qint64 stallMs = 0;
    Typing typing;
    int paints = 0; // during the typing
};

// The time from the start until the window's first paint that shows the
// text, the longest stall from the start until a second after that, then
// the typing.
Run measure(QsciScintilla *edit, QWidget *window, StallWatch &stalls, const QByteArray &original, int keys,
            Clock::time_point start)
{
    PaintCounter counter;
    edit->viewport()->installEventFilter(&counter);
    window->repaint();
    benchWaitFor([&] { return counter.paints > 0; });
    Run run;
    run.openMs = benchElapsedMs(start);
    settle(1000);
    run.stallMs = stalls.longestMs();
    stalls.ticker.stop();
    counter.paints = 0;
    run.typing = type(edit, original, keys);
    run.paints = counter.paints;
    edit->viewport()->removeEventFilter(&counter);
    return run;
}

void report(const char *who, const Run &run, bool savedOk, int keys)
{
    std::printf("%s open_ms=%.1f stall_ms=%lld first_key_ms=%.1f end_median_ms=%.2f middle_median_ms=%.2f "
                "saved_ok=%d painted_ok=%d\n",
                who, run.openMs, static_cast<long long>(run.stallMs), run.typing.first, median(run.typing.end),
                median(run.typing.middle), savedOk ? 1 : 0, run.paints >= 2 * keys ? 1 : 0);
}

int bare(const QString &fileName, int keys, Clock::time_point start)
{
    const QByteArray original = readAll(fileName);
    QsciScintilla editor;
    editor.resize(760, 520);
    StallWatch stalls;
    stalls.start();
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, original.constData());
    editor.show();
    QTimer::singleShot(0, [&] {
        const Run run = measure(&editor, &editor, stalls, original, keys, start);
        report("bare", run, editor.text().toUtf8() == run.typing.expected, keys);
        QApplication::quit();
    });
    return QApplication::exec();
}

int program(const QString &fileName, int keys, Clock::time_point start)
{
    const QByteArray original = readAll(fileName);
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova"), fileName});
    form.resize(1024, 700);
    StallWatch stalls;
    form.show();
    stalls.start();
    whenStartupFileLoaded(
        form, [] {},
        [&](TMDIChild *child) {
            const Run run = measure(child->RichEdit1, child, stalls, original, keys, start);
            child->Save();
            report("program", run, readAll(fileName) == run.typing.expected && prompts.messages.isEmpty(), keys);
            QApplication::quit();
        });
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const auto start = Clock::now();
    QApplication app(argc, argv);
    bool bareControl = false;
    int keys = 9;
    QString fileName;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0)
            bareControl = true;
        else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            keys = std::max(2, std::atoi(argv[++i]));
        else
            fileName = QString::fromLocal8Bit(argv[i]);
    }
    if (fileName.isEmpty())
        return 2;
    return bareControl ? bare(fileName, keys, start) : program(fileName, keys, start);
}
