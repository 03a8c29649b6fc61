// Checking while typing, in a 2,000-line source given on the command line:
// how long after the keystroke that makes or mends an error the check's
// count shows it, and each keystroke's time while checks run. With --off
// (a settings file with CheckWhileTyping=0) only the keystrokes are timed,
// the same way, for the ratio.
#include "app/ui/Main.h"
#include "base/ui/Prompts.h"
#include "checking/ui/EditorCheck.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/RichEdit.h"
#include "benchutil.h"
#include "startupwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void pause(int ms)
{
    const auto t = std::chrono::steady_clock::now();
    benchWaitFor([&] { return benchElapsedMs(t) >= ms; });
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    const bool off = argc > 2 && std::strcmp(argv[2], "--off") == 0;
    QApplication app(argc, argv);
    QtPrompts prompts;
    TMainForm form(prompts, {QApplication::arguments().value(0), QApplication::arguments().value(1)});
    form.show();
    whenStartupFileLoaded(form, [] {}, [&](TMDIChild *child) {
        TRichEdit *edit = child->RichEdit1;
        edit->setFocus();
        const QLabel *panel = TEditorCheck::Of(child)->CheckPanel;
        const auto says = [panel](const char *text) { return panel->isVisible() && panel->text() == text; };
        const auto goTo = [edit](std::string_view mark) {
            const long at = static_cast<long>(std::string_view(edit->Bytes()).find(mark) + mark.size());
            edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at));
        };
        if (!off) {
            // The helper's start and the first checks warm the compiler, as
            // an hour of work does; then each keystroke breaks or mends the
            // line in the middle.
            benchWaitFor([&] { return says("Check: no errors"); });
            std::vector<double> shown;
            for (int round = 0; round < 16; ++round) {
                const bool breaks = round % 2 == 0;
                goTo(breaks ? "int middle = 1;" : "int middle = 1");
                const auto t = std::chrono::steady_clock::now();
                QTest::keyClick(edit, breaks ? Qt::Key_Backspace : Qt::Key_Semicolon);
                benchWaitFor([&] { return says(breaks ? "Check: 1 error" : "Check: no errors"); });
                if (round >= 4)
                    shown.push_back(benchElapsedMs(t));
            }
            std::fprintf(stderr, "kestova marks_median_ms=%.0f marks_max_ms=%.0f\n", percentile(shown, 0.5),
                         percentile(shown, 1.0));
        }
        // Keys in bursts, each burst after a pause in which a check starts:
        // the burst's keys come while it runs.
        goTo("// typed here: ");
        std::vector<double> keys;
        for (int burst = 0; burst < 12; ++burst) {
            pause(TEditorCheck::quietMs + 100);
            for (int i = 0; i < 6; ++i) {
                keys.push_back(benchKeyMs(edit, Qt::Key_X));
                pause(40);
            }
        }
        std::fprintf(stderr, "kestova %s key_median_ms=%.3f key_p90_ms=%.3f key_max_ms=%.3f\n",
                     off ? "off" : "on", percentile(keys, 0.5), percentile(keys, 0.9), percentile(keys, 1.0));
        edit->SetModified(false);
        QApplication::quit();
    });
    return QApplication::exec();
}
