// A run's output view: what it draws, how it follows the output, and the
// window's text commands acting on it.
#include "editor/ui/Childwin.h"
#include "search/ui/FindReplace.h"
#include "app/ui/Main.h"
#include "output/ui/OutputView.h"
#include "run/ui/RunOutForm.h"
#include "uitest.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <memory>

namespace {

QByteArray bytesOf(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Whether a band of the image's rows shows red text: glyphs are smoothed,
// so only their cores have the full colour.
bool bandIsRed(const QImage &image, int top, int height)
{
    for (int y = top; y < top + height && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.red() > 0x60 && c.green() < 0x30 && c.blue() < 0x30)
                return true;
    return false;
}

} // namespace

class OutputViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;

    // A run of printf with the format, shown in the main window; returns once it ended.
    TRunOutForm *printed(const char *format)
    {
        form->OpenEditor(dir->write("P.java", "class P {}\n"), true);
        kestova::RunPlan plan;
        plan.argv = {"/usr/bin/printf", format};
        plan.className = "P";
        TRunOutForm *run = TRunOutForm::Start(*prompts, form->ActiveEditor(), plan);
        form->findChild<QMdiArea *>()->addSubWindow(run);
        run->show();
        form->findChild<QMdiArea *>()->setActiveSubWindow(run);
        [&] { QTRY_VERIFY(!run->Running()); }();
        return run;
    }

private slots:
    void init()
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{QStringLiteral("kestova")});
        form->resize(900, 700);
        form->show();
    }
    void cleanup()
    {
        form.reset();
        prompts.reset();
        dir.reset();
    }

    // Copy, Select All, Find, Go to Line and Font act on the output as on
    // any text; Cut, Paste and Replace leave it as it is, Replace with a beep.
    void textCommandsActOnTheOutput()
    {
        TRunOutForm *run = printed("alpha\\nbeta gamma\\n\\tdelta \xc3\xa9 beta\\nbeta\\n");
        const QByteArray all = "alpha\nbeta gamma\n\tdelta \xc3\xa9 beta\nbeta\n";
        QCOMPARE(bytesOf(run->Text().bytes()), all);
        TOutputView *view = run->OutputView1;
        QCOMPARE(form->ActiveDocument(), run);

        item(*form, "SelectAllItem")->trigger();
        item(*form, "CopyItem")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(all));

        // Forward from the selection's end, placing the caret as the panel shows.
        view->GoToPlace(1, 1);
        form->findChild<TFindDialog *>()->FindTextEdit->setText(QStringLiteral("beta"));
        const std::pair<long long, long long> found[] = {{2, 1}, {3, 10}, {4, 1}};
        for (const auto &place : found) {
            item(*form, "FindNextItem")->trigger();
            QCOMPARE(bytesOf(view->SelectedBytes()), QByteArray("beta"));
            QCOMPARE(view->CaretLineColumn(), place);
        }
        QCOMPARE(run->PanelText(0), QStringLiteral("   4:  1 "));
        item(*form, "FindNextItem")->trigger();
        QCOMPARE(prompts->beeps, 1);
        QCOMPARE(view->CaretLineColumn(), std::pair(4LL, 1LL)); // the selection stays

        prompts->modals.push_back([](QDialog &d) {
            part<QLineEdit>(d, "LineEdit")->setText(QStringLiteral("99:7"));
            d.accept();
            return true;
        });
        item(*form, "GoToLineItem")->trigger();
        QCOMPARE(view->CaretLineColumn(), std::pair(4LL, 5LL)); // the last line with text, at its end
        QVERIFY(view->hasFocus());

        item(*form, "CutItem")->trigger();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        item(*form, "PasteItem")->trigger();
        form->findChild<TReplaceDialog *>()->FindTextEdit->setText(QStringLiteral("beta"));
        form->findChild<TReplaceDialog *>()->ReplaceTextEdit->setText(QStringLiteral("BETA"));
        form->findChild<TReplaceDialog *>()->ReplaceAllBtn->click();
        QCOMPARE(bytesOf(run->Text().bytes()), all);
        QCOMPARE(prompts->beeps, 2);

        // A proportional font is shown in the fixed-pitch font of its size;
        // the choice itself is kept for later windows.
        QFont proportional(QStringLiteral("DejaVu Sans"));
        proportional.setPointSize(15);
        QVERIFY(!QFontInfo(proportional).fixedPitch());
        prompts->fonts.push_back(proportional);
        item(*form, "FontItem")->trigger();
        QVERIFY(QFontInfo(view->ShownFont()).fixedPitch());
        QCOMPARE(view->ShownFont().pointSize(), 15);
        QCOMPARE(form->editorFont().family(), proportional.family());
    }

    // The view follows the end while the end is in sight, and stays where
    // the user scrolled to otherwise.
    void followsTheEndOnlyWhileItIsInSight()
    {
        TOutputView view;
        view.resize(400, 200);
        view.show();
        QScrollBar *bar = view.verticalScrollBar();
        const auto add = [&](int lines) {
            for (int i = 0; i < lines; ++i)
                view.Append("line " + std::to_string(i) + "\n");
            QCoreApplication::processEvents(); // the view catches up once a turn
        };
        add(500);
        QVERIFY(bar->maximum() > 400);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(view.LinesInSight().second, 500L); // the empty line after the last break
        bar->setValue(10);
        add(100);
        QCOMPARE(bar->value(), 10);
        bar->setValue(bar->maximum());
        add(100);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(view.LinesInSight().second, 700L);
    }

    // Keys and the mouse select as in a text control; a double-click or
    // Enter asks for the line's place, and standard error is drawn dark red.
    void selectionActivationAndColours()
    {
        TOutputView view;
        view.resize(500, 200);
        view.show();
        view.Append("out one\n");
        view.Append("err two\n", true);
        view.Append("out three\n");
        QSignalSpy activated(&view, &TOutputView::LineActivated);

        view.GoToPlace(1, 5);
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(bytesOf(view.SelectedBytes()), QByteArray("one\nerr two"));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(activated.takeFirst().at(0).toLongLong(), 1LL);

        const int lineHeight = QFontMetrics(view.ShownFont()).lineSpacing();
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 2 * lineHeight + lineHeight / 2));
        QCOMPARE(activated.takeFirst().at(0).toLongLong(), 2LL);
        QCOMPARE(bytesOf(view.SelectedBytes()), QByteArray("out")); // the word under the pointer
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(2, lineHeight / 2));
        QTest::mouseMove(view.viewport(), QPoint(400, lineHeight + lineHeight / 2));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(400, lineHeight + lineHeight / 2));
        QCOMPARE(bytesOf(view.SelectedBytes()), QByteArray("out one\nerr two"));

        view.GoToPlace(1, 1);
        const QImage shot = view.viewport()->grab().toImage();
        QVERIFY(!bandIsRed(shot, 0, lineHeight));
        QVERIFY(bandIsRed(shot, lineHeight, lineHeight));
        QVERIFY(!bandIsRed(shot, 2 * lineHeight, lineHeight));
    }
};

QTEST_MAIN(OutputViewTest)
#include "outputview_test.moc"
