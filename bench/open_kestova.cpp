// Opening a big file given on the command line, as the program does it:
// the time until the window shows the text, the peak memory, the longest
// the main thread went unanswered while the file loaded, and the time until
// the colouring in the background reached the end. Then typing while the
// line:column panel and the line numbers keep up: the first key (at the end,
// or with --start at the start) and the median of twenty at the end.
// Without a file, the program's own start: the time until its frame is
// shown and painted, and the peak memory by then.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "benchutil.h"
#include "startupwindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    const auto start = std::chrono::steady_clock::now();
    const bool atStart = argc > 2 && std::strcmp(argv[2], "--start") == 0;
    QApplication app(argc, argv);
    QtPrompts prompts;
    if (argc < 2) {
        TMainForm form(prompts, {QApplication::arguments().value(0)});
        return benchStartFigures(form, "kestova", start);
    }
    TMainForm form(prompts, {QApplication::arguments().value(0), QApplication::arguments().value(1)});
    form.show();
    // The main thread's longest gap between two ticks while the file loads.
    double stallMs = 0;
    auto lastTick = std::chrono::steady_clock::now();
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stallMs = std::max(stallMs, benchElapsedMs(lastTick));
        lastTick = std::chrono::steady_clock::now();
    });
    whenStartupFileLoaded(
        form,
        [&] {
            lastTick = std::chrono::steady_clock::now();
            ticker.start();
        },
        [&](TMDIChild *child) {
            TRichEdit *edit = child->RichEdit1;
            child->repaint();
            std::fprintf(stderr, "kestova open_ms=%.1f peak_kb=%ld stall_ms=%.1f\n", benchElapsedMs(start),
                         benchPeakRssKb(), stallMs);
            ticker.stop();
            edit->setMarginLineNumbers(0, true);
            edit->setMarginWidth(0, QStringLiteral("00000000"));
            edit->SendScintilla(atStart ? QsciScintillaBase::SCI_DOCUMENTSTART : QsciScintillaBase::SCI_DOCUMENTEND);
            edit->setFocus();
            const double first = benchKeyMs(edit, Qt::Key_X);
            const auto colouring = std::chrono::steady_clock::now();
            benchWaitFor([&] { return !edit->ColouringPending(); });
            std::fprintf(stderr, "kestova first_key_%s_ms=%.3f coloured_ms=%.0f\n", atStart ? "start" : "end", first,
                         benchElapsedMs(colouring));
            edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
            std::vector<double> costs;
            for (int i = 0; i < 20; ++i)
                costs.push_back(benchKeyMs(edit, i % 10 == 9 ? Qt::Key_Return : Qt::Key_X));
            std::sort(costs.begin(), costs.end());
            std::fprintf(stderr, "kestova key_median_ms=%.3f key_max_ms=%.3f panel=\"%s\"\n", costs[costs.size() / 2],
                         costs.back(), child->PanelText(0).toUtf8().constData());
            edit->SetModified(false);
            QApplication::quit();
        });
    return QApplication::exec();
}
