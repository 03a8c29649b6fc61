// Opening a big file given on the command line, as the program does it,
// then typing at its end while the line:column panel keeps up.
#include "Childwin.h"
#include "Main.h"
#include "Prompts.h"
#include "RichEdit.h"
#include "benchutil.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QtPrompts prompts;
    TMainForm form(prompts, QApplication::arguments());
    form.show();
    // The start-up file opens in the first turn of the event loop after showing.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            TMDIChild *child = form.ActiveEditor();
            if (!child) {
                std::fprintf(stderr, "no window\n");
                QApplication::exit(1);
                return;
            }
            child->repaint();
            std::fprintf(stderr, "kestova open_ms=%.1f peak_kb=%ld\n", benchElapsedMs(start), benchPeakRssKb());

            TRichEdit *edit = child->RichEdit1;
            edit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
            edit->setFocus();
            std::vector<double> costs;
            for (int i = 0; i < 20; ++i) {
                const auto t = std::chrono::steady_clock::now();
                QTest::keyClick(edit, i % 10 == 9 ? Qt::Key_Return : Qt::Key_X);
                QApplication::processEvents();
                costs.push_back(benchElapsedMs(t));
            }
            std::sort(costs.begin(), costs.end());
            std::fprintf(stderr, "kestova key_median_ms=%.3f key_max_ms=%.3f panel=\"%s\"\n", costs[costs.size() / 2],
                        costs.back(), child->PanelText(0).toUtf8().constData());
            edit->SetModified(false);
            QApplication::quit();
        });
    });
    return QApplication::exec();
}
