// The Interactions pane with the real JDK, from the Run menu's item on, as
// a user meets it: the time from the item to the first value shown, then
// the medians of later evaluations of 1 + 1 and of a small method call (to
// the value shown) and of Tab after "Math." (to the list shown). Prints
//   interactions first_ms=... later_ms=... call_ms=... complete_ms=...
#include "app/ui/Main.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "interactions/ui/Interactions.h"
#include "output/ui/OutputView.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Runs the event loop as the program does until `done`, looking every millisecond.
bool waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    poll.callOnTimeout([&] {
        ok = done();
        if (ok || benchElapsedMs(start) > 120000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return ok;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string_view after(const TInteractions &pane, std::size_t from)
{
    return pane.Transcript->Text().between(from, pane.Transcript->Text().endOffset());
}

// When a widget is shown: the completion list is timed to the moment it is,
// not to a later look, which costs a figure of ten milliseconds up to one of
// its own.
class ShowTimer : public QObject {
public:
    explicit ShowTimer(QWidget *widget) { widget->installEventFilter(this); }
    std::optional<std::chrono::steady_clock::time_point> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown = std::chrono::steady_clock::now();
        return QObject::eventFilter(watched, event);
    }
};

// Enters `text` and gives the time until the transcript shows `value`.
double evaluate(TInteractions &pane, const char *text, std::string_view value)
{
    const std::size_t from = pane.Transcript->Text().endOffset();
    pane.Input->SetText(text);
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(pane.Input, Qt::Key_Return);
    if (!waitFor([&] { return after(pane, from).find(value) != std::string_view::npos; })) {
        std::fprintf(stderr, "no %s for %s\n", std::string(value).c_str(), text);
        std::exit(1);
    }
    const double ms = benchElapsedMs(start);
    waitFor([&] { return !pane.Running(); });
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    alarm(300);
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.show();
    QCoreApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    form.findChild<QAction *>(QStringLiteral("InteractionsItem"))->trigger();
    auto *pane = form.findChild<TInteractions *>();
    pane->Input->SetText("1 + 1");
    QTest::keyClick(pane->Input, Qt::Key_Return);
    if (!waitFor([&] { return pane->Transcript->Text().bytes().find("$1 ==> 2\n") != std::string_view::npos; })) {
        std::fprintf(stderr, "no first value\n");
        return 1;
    }
    const double first = benchElapsedMs(start);
    waitFor([&] { return !pane->Running(); });
    evaluate(*pane, "int twice(int a) { return 2 * a; }", "created method twice(int)\n");

    std::vector<double> later, call, complete;
    ShowTimer list(pane->Completions);
    for (int i = 0; i < 20; ++i) {
        later.push_back(evaluate(*pane, "1 + 1", " ==> 2\n"));
        call.push_back(evaluate(*pane, "twice(3)", " ==> 6\n"));
        pane->Input->SetText("Math.");
        list.shown.reset();
        const auto asked = std::chrono::steady_clock::now();
        QTest::keyClick(pane->Input, Qt::Key_Tab);
        if (!waitFor([&] { return pane->Completions->isVisible(); }) || !list.shown) {
            std::fprintf(stderr, "no completion list\n");
            return 1;
        }
        complete.push_back(std::chrono::duration<double, std::milli>(*list.shown - asked).count());
        QTest::keyClick(pane->Input, Qt::Key_Escape);
    }
    std::printf("interactions first_ms=%.1f later_ms=%.2f call_ms=%.2f complete_ms=%.2f\n", first, median(later),
                median(call), median(complete));
    return 0;
}
