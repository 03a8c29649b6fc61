#pragma once
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

// Runs the event loop until `done` holds.
template <typename F> void benchWaitFor(F done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The time a key takes: its press and release, and what they set off.
inline double benchKeyMs(QWidget *widget, Qt::Key key)
{
    const auto t = std::chrono::steady_clock::now();
    QTest::keyClick(widget, key);
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The file given on the command line opens in the first turn of the event
// loop after the frame is shown: `atFirstTurn` runs at the start of that
// turn, `loaded` with its editor window once the file is in. Without a
// window the program ends with 1.
inline void whenStartupFileLoaded(TMainForm &form, std::function<void()> atFirstTurn,
                                  std::function<void(TMDIChild *)> loaded)
{
    QTimer::singleShot(0, [&form, atFirstTurn, loaded] {
        atFirstTurn();
        QTimer::singleShot(0, [&form, loaded] {
            auto *child = form.findChild<TMDIChild *>();
            if (!child) {
                std::fprintf(stderr, "no window\n");
                QApplication::exit(1);
                return;
            }
            benchWaitFor([child] { return !child->RichEdit1->Loading(); });
            loaded(child);
        });
    });
}
