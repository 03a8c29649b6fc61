// Exit with nothing running and nothing to ask, an editor window open on a
// saved file: from the Exit command until the frame is gone (hidden_ms) and
// until the end of main() (exit_ms: the settings written, the windows and
// the application taken down).
//   bench_exit SOURCE [--ran] [--changed]
//     --ran      Run in Output Window has compiled and run SOURCE to its end first
//     --changed  the frame has moved, so the settings file must be written
#include "app/ui/Main.h"
#include "editor/ui/Childwin.h"
#include "run/ui/RunOutForm.h"
#include "benchprompts.h"
#include "benchutil.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

// The moment the frame is hidden.
class HideWatch : public QObject {
public:
    std::chrono::steady_clock::time_point at;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            at = std::chrono::steady_clock::now();
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    std::chrono::steady_clock::time_point exitAt;
    HideWatch hidden;
    {
        QApplication app(argc, argv);
        const QStringList args = QApplication::arguments();
        BenchPrompts prompts;
        TMainForm form(prompts, {args.value(0), args.value(1)});
        form.show();
        const auto exitOnceIdle = [&] {
            QTimer::singleShot(500, [&] {
                if (args.contains(QStringLiteral("--changed")))
                    form.move(form.pos() + QPoint(1, 0));
                form.installEventFilter(&hidden);
                exitAt = std::chrono::steady_clock::now();
                form.findChild<QAction *>(QStringLiteral("FileExitItem"))->trigger();
            });
        };
        // The start-up file opens in the first turn of the event loop.
        QTimer::singleShot(200, [&] {
            if (!args.contains(QStringLiteral("--ran"))) {
                exitOnceIdle();
                return;
            }
            TMDIChild *editor = form.ActiveEditor();
            form.findChild<QAction *>(QStringLiteral("RunInOutputWindowItem"))->trigger();
            auto *wait = new QTimer(&form);
            QObject::connect(wait, &QTimer::timeout, [&, editor, wait] {
                if (const TRunOutForm *run = editor->Latest<TRunOutForm>(); run && !run->Running()) {
                    wait->stop();
                    exitOnceIdle();
                }
            });
            wait->start(10);
        });
        QApplication::exec();
    }
    std::fprintf(stderr, "hidden_ms=%.1f exit_ms=%.1f\n",
                 std::chrono::duration<double, std::milli>(hidden.at - exitAt).count(), benchElapsedMs(exitAt));
    return 0;
}
