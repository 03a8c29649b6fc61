// Where the user types next and how windows make way: the run window's input
// takes the focus, a new run of a file takes its ended run's place, and
// Ctrl+W closes the active window of any kind by its own rules. Real javac
// and java.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "build/ui/compunit.h"
#include "build/ui/Compopt.h"
#include "run/ui/RunOutForm.h"
#include "frametest.h"

#include <QLineEdit>
#include <QMdiArea>
#include <memory>

namespace {

constexpr int javaTimeout = 60000;

QList<TRunOutForm *> runWindows(const TMainForm &form)
{
    QList<TRunOutForm *> found;
    for (TDocumentWindow *d : form.Documents())
        if (auto *run = qobject_cast<TRunOutForm *>(d))
            found << run;
    return found;
}

QByteArray textOf(const TRunOutForm *w)
{
    const auto bytes = w->Text().bytes();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

class RerunTest : public FrameTest {
    Q_OBJECT

    QMdiArea *area() const { return form->findChild<QMdiArea *>(); }
    // F5 on the editor; the run window once its program has printed `first`.
    TRunOutForm *run(TMDIChild *editor, const QByteArray &first)
    {
        area()->setActiveSubWindow(editor);
        item(*form, "RunInOutputWindowItem")->trigger();
        TRunOutForm *found = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!runWindows(*form).isEmpty() && (found = runWindows(*form).front()) &&
                                         textOf(found).startsWith(first),
                                     javaTimeout);
        }();
        return found;
    }
    // Ctrl+W typed where the focus is, as a user types it.
    void closeKey() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); }

private slots:
    void init()
    {
        startFrame(true);
        form->resize(900, 700);
    }
    void cleanup() { endFrame(); }

    // The program's first read gets what is typed at once, with no click
    // first; its second run takes the ended run's place.
    void inputHasTheFocusAndARerunTakesTheEndedRunsPlace()
    {
        const QString source = dir->write("Ask.java", "import java.util.Scanner;\npublic class Ask { public static void main(String[] a) {\n"
                                                      "  System.out.println(\"number?\");\n"
                                                      "  System.out.println(\"twice \" + 2 * new Scanner(System.in).nextInt()); } }\n");
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        TRunOutForm *first = run(editor, "number?\n");
        QVERIFY(first);
        QCOMPARE(QApplication::focusWidget(), first->InputEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("21"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(first->Caption(), QStringLiteral("Ask exited with code 0"), javaTimeout);
        QCOMPARE(textOf(first), QByteArray("number?\n21\ntwice 42\n"));

        // Moved and sized by the user; other windows opened since.
        first->setGeometry(40, 30, 500, 260);
        const QRect place = first->geometry();
        item(*form, "FileNewItem")->trigger();
        QPointer<TRunOutForm> gone(first);
        TRunOutForm *second = run(editor, "number?\n");
        QVERIFY(gone.isNull());
        QCOMPARE(runWindows(*form).size(), 1);
        QCOMPARE(second->geometry(), place);
        QCOMPARE(textOf(second), QByteArray("number?\n"));
        QCOMPARE(QApplication::focusWidget(), second->InputEdit);
        QCOMPARE(form->ActiveDocument(), second);
    }

    // Ctrl+W closes an ended run's window and a compile's window; a run
    // still going asks first, and No keeps it.
    void ctrlWClosesOutputWindowsByTheirOwnRules()
    {
        const QString loop = dir->write("Loop.java", "public class Loop { public static void main(String[] a) throws Exception {\n"
                                                     "  for (;;) { System.out.println(\"tick\"); Thread.sleep(50); } } }\n");
        form->OpenEditor(loop, true);
        TMDIChild *editor = form->ActiveEditor();
        TRunOutForm *out = run(editor, "tick\n");
        QVERIFY(out);
        QCOMPARE(item(*form, "FileCloseItem")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        prompts->yesNoAnswers = {false};
        closeKey();
        QCOMPARE(prompts->yesNoQuestions, QStringList{"Loop is still running.  Stop it?"});
        QVERIFY(out->isVisible() && out->Running());
        QPointer<TRunOutForm> running(out);
        prompts->yesNoAnswers = {true};
        closeKey();
        QTRY_VERIFY(running.isNull());

        const QString broken = dir->write("Broken.java", "class Broken { int x = ; }\n");
        form->OpenEditor(broken, true);
        TMDIChild *brokenEditor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(prompts->messages.size() == 2, javaTimeout); // Loop's compile, then this one
        QPointer<TCompOutForm> output(brokenEditor->Latest<TCompOutForm>());
        QVERIFY(output);
        area()->setActiveSubWindow(output);
        output->RichEdit1->setFocus();
        closeKey();
        QTRY_VERIFY(output.isNull());
        QCOMPARE(form->Documents().size(), 2); // the two editor windows
    }
};

QTEST_MAIN(RerunTest)
#include "rerun_test.moc"
