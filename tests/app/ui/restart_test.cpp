// The main window's place across restarts, on a real X server with a window
// manager that gives the window a frame: the frame goes back exactly where it
// was, and a place whose title bar would be off every screen comes back onto
// one.
#include "app/ui/Main.h"
#include "settings/profile.h"
#include "uitest.h"

#include <QScreen>
#include <QTemporaryDir>
#include <memory>

class RestartTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    ScriptedPrompts prompts;

    QString ini() const { return dir.filePath("TOLVANE.INI"); }
    int stored(const char *key) const
    {
        return kestova::ProfileFile(ini().toStdString()).readInteger("Setup", key, INT_MIN);
    }
    QRect frame; // the frame's place while the last start was up

    // Starts, waits until the window manager has framed the window and the
    // frame has gone where the settings put it, then exits.
    void startAndExit(const std::function<bool(const QRect &frame)> &placed)
    {
        TMainForm form(prompts, {QStringLiteral("kestova")});
        showAndStart(form);
        // The frame's size is known once the window manager has told it.
        QTRY_VERIFY(form.frameGeometry().top() < form.geometry().top());
        QTRY_VERIFY2(placed(form.frameGeometry()), qPrintable(QStringLiteral("frame at %1,%2")
                                                                  .arg(form.frameGeometry().x())
                                                                  .arg(form.frameGeometry().y())));
        frame = form.frameGeometry();
        form.close();
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.width() >= 800 && screen.height() >= 600);
    }

    void placeSurvivesRestarts()
    {
        writeAll(ini(), "[Setup]\nHeight=298\nWidth=435\nLeft=120\nTop=90\n");
        for (int round = 1; round <= 3; ++round) {
            startAndExit([](const QRect &f) { return f.topLeft() == QPoint(120, 90); });
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(stored("Left"), 120);
            QCOMPARE(stored("Top"), 90);
            QCOMPARE(stored("Width"), 435);
            QCOMPARE(stored("Height"), 298);
        }
    }

    void titleBarOffEveryScreenComesBack_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("far left") << -99999 << 110;
        QTest::newRow("above") << 100 << -500;
        QTest::newRow("far right and below") << 99999 << 99999;
    }
    void titleBarOffEveryScreenComesBack()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        writeAll(ini(), QStringLiteral("[Setup]\nHeight=298\nWidth=435\nLeft=%1\nTop=%2\n").arg(left).arg(top).toUtf8());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Its title bar on the screen: a grip of it, over a title bar's height.
        startAndExit([&](const QRect &f) {
            return screen.contains(f.topLeft()) && screen.contains(f.topLeft() + QPoint(63, 19));
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stored("Left"), frame.x());
        QCOMPARE(stored("Top"), frame.y());
    }
};

QTEST_MAIN(RestartTest)
#include "restart_test.moc"
