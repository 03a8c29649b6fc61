// The floor for opening a big file: the least a Qt program can do to show
// it, reading it whole and handing it to a bare editor in one SCI_SETTEXT.
// Without a file, the floor of the program's start: the bare editor shown
// and painted, empty.
#include "benchutil.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QsciScintilla editor;
    if (argc < 2) {
        editor.resize(533, 297);
        return benchStartFigures(editor, "floor", start);
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    {
        const QByteArray bytes = file.readAll();
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
    }
    editor.resize(533, 297);
    editor.show();
    QTimer::singleShot(0, [&] {
        editor.repaint();
        std::fprintf(stderr, "floor open_ms=%.1f peak_kb=%ld\n", benchElapsedMs(start), benchPeakRssKb());
        // The same typing at the end as the program's run, on the bare control.
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.setFocus();
        std::vector<double> costs;
        for (int i = 0; i < 20; ++i) {
            const auto t = std::chrono::steady_clock::now();
            QTest::keyClick(&editor, i % 10 == 9 ? Qt::Key_Return : Qt::Key_X);
            QApplication::processEvents();
            costs.push_back(benchElapsedMs(t));
        }
        std::sort(costs.begin(), costs.end());
        std::fprintf(stderr, "floor key_median_ms=%.3f key_max_ms=%.3f\n", costs[costs.size() / 2], costs.back());
        QApplication::quit();
    });
    return QApplication::exec();
}
