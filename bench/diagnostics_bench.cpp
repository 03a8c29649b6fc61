// A compile whose output carries many messages, through the program's shown
// main window: time from Compile to the verdict and the longest the main
// thread went without running a 1 ms timer meanwhile; then, with messages
// read, Next Error through all of them, each step timed with the events it
// leaves behind (painting included). As a floor for the worst step, as many
// turns of a loop that only fills a window's worth of memory, each as long
// as the median step: what the machine itself does to a turn that long.
//   bench_diagnostics [--off | --no-walk] COMPILER_DIR SOURCE [MESSAGE_SOURCE]
// --off shows the same output in the same window without reading messages:
// the floor. --no-walk reads them but ends at the verdict, for runs that
// only add to the compile's figures. MESSAGE_SOURCE, the file the messages
// are about, is opened first, as the user's editor of it would be.
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "stallwatch.h"
#include "startupwindow.h"
#include "build/ui/compunit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The longest of `turns` turns that each fill `bytes` of memory until `turnMs`
// have passed, and how many took over `overMs`.
std::pair<double, int> fillFloor(std::size_t turns, double turnMs, std::size_t bytes, double overMs)
{
    std::vector<char> buffer(bytes);
    double worst = 0;
    int over = 0;
    for (std::size_t turn = 0; turn < turns; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        int fill = 0;
        while (benchElapsedMs(start) < turnMs)
            std::memset(buffer.data(), ++fill, buffer.size());
        const double took = benchElapsedMs(start);
        worst = std::max(worst, took);
        over += took > overMs ? 1 : 0;
    }
    return {worst, over};
}

// Next Error until the walk ends; prints the median and the worst step, and
// the floor's worst turn. Returns false when a step did not land on the
// next message.
bool walk(TMainForm &form, TCompOutForm &output)
{
    QAction *next = form.findChild<QAction *>(QStringLiteral("NextErrorItem"));
    TDiagnosticList *messages = output.Diagnostics;
    std::vector<double> steps;
    for (int expected = 0; expected < messages->Count(); ++expected) {
        QApplication::processEvents(); // the menu items follow what is active
        if (!next->isEnabled()) {
            std::fprintf(stderr, "Next Error is disabled at message %d\n", expected + 1);
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        next->trigger();
        QApplication::processEvents();
        steps.push_back(benchElapsedMs(start));
        if (messages->Current() != expected) {
            std::fprintf(stderr, "Next Error went to %d, not %d\n", messages->Current() + 1, expected + 1);
            return false;
        }
    }
    if (steps.empty())
        return false;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const auto worst = std::max_element(steps.begin(), steps.end());
    constexpr double goalMs = 5;
    const auto over = std::count_if(steps.begin(), steps.end(), [](double ms) { return ms > goalMs; });
    const double median = sorted[sorted.size() / 2];
    const std::size_t windowBytes = static_cast<std::size_t>(form.width()) * static_cast<std::size_t>(form.height()) * 4;
    const auto [floorWorst, floorOver] = fillFloor(steps.size(), median, windowBytes, goalMs);
    std::printf("steps=%zu step_median_ms=%.3f step_worst_ms=%.3f worst_step=%td steps_over=%td floor_worst_ms=%.3f "
                "floor_over=%d\n",
                steps.size(), median, *worst, worst - steps.begin() + 1, over, floorWorst, floorOver);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int arg = 1;
    const bool off = argc > 1 && QByteArray(argv[1]) == "--off";
    const bool noWalk = argc > 1 && QByteArray(argv[1]) == "--no-walk";
    arg += off || noWalk ? 1 : 0;
    if (argc - arg < 2 || argc - arg > 3)
        return 2;
    TCompOutForm::ReadMessages = !off;

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.resize(1000, 700);
    form.show();
    // A user compiles a file that has been open a while: the program's start
    // (its settings are read in the first turn of the event loop), the
    // editors' first paints and their colouring are over before the clock
    // starts, or they would be timed with the compile in either way.
    QApplication::processEvents();
    form.findChild<TCompileOptForm *>()->JavaPath->setText(QString::fromLocal8Bit(argv[arg]));
    if (argc - arg == 3)
        form.OpenEditor(QString::fromLocal8Bit(argv[arg + 2]), true);
    form.OpenEditor(QString::fromLocal8Bit(argv[arg + 1]), true);
    TMDIChild *editor = form.ActiveEditor();
    for (TMDIChild *open : form.findChildren<TMDIChild *>())
        benchWaitFor([open] { return !open->RichEdit1->ColouringPending(); });
    QApplication::processEvents();

    StallWatch stalls;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = benchThreadCpuMs();
    stalls.start();
    form.findChild<QAction *>(QStringLiteral("CompileItem"))->trigger();
    if (!prompts.messages.isEmpty())
        return 1; // it did not start
    int status = 0;
    // The verdict's message ends the measurement; nothing polls meanwhile.
    prompts.onMessage = [&] {
        if (!stalls.ticker.isActive())
            return; // a later message
        stalls.ticker.stop();
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        std::printf("compile_ms=%.1f main_cpu_ms=%.1f max_stall_ms=%lld output_bytes=%zu messages=%d\n",
                    benchElapsedMs(start), benchThreadCpuMs() - startCpu,
                    static_cast<long long>(stalls.longestMs()), output ? output->RichEdit1->Bytes().size() : 0,
                    output ? output->Diagnostics->Count() : -1);
        // The walk runs once the verdict's box would have been answered.
        QTimer::singleShot(0, [&, output] {
            if (!off && !noWalk && output) {
                if (!walk(form, *output))
                    status = 1;
            }
            QApplication::quit();
        });
    };
    QApplication::exec();
    return status;
}
