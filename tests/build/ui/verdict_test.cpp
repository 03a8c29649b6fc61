// After a compile, with the real javac: where the focus goes when the
// verdict box closes, the verdict without a box, and further switches with
// the command line the compile ran.
#include "editor/ui/Childwin.h"
#include "editor/ui/EditorOptions.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "build/ui/compunit.h"
#include "frametest.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QStatusBar>
#include <memory>

namespace {

constexpr int javacTimeout = 60000;

QByteArray bytesOf(const TRichEdit *edit)
{
    return QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size()));
}

long caretLine(const TRichEdit *edit)
{
    return edit->LineAt(edit->SelStart() + edit->SelLength());
}

} // namespace

class VerdictTest : public FrameTest {
    Q_OBJECT

    QMdiArea *area() const { return form->findChild<QMdiArea *>(); }
    // Editor Options, OK, with `set` done to the dialog first.
    void chooseOptions(const std::function<void(TEditorOptionsForm &)> &set)
    {
        prompts->modals.push_back([set](QDialog &d) {
            set(*qobject_cast<TEditorOptionsForm *>(&d));
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
    }
    // Compiles the file; returns its editor once the compile has ended.
    TMDIChild *compile(const QString &source)
    {
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        const auto output = [editor] { return editor->Latest<TCompOutForm>(); };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!output() || !output()->ReadersRunning(), javacTimeout); }();
        return editor;
    }

private slots:
    void init() { startFrame(true); }
    void cleanup() { endFrame(); }

    // The user went back to the source while it compiled; once the box is
    // closed, Enter takes them to the first message's place.
    void closedBoxLeavesTheFocusOnTheFirstMessage()
    {
        const QString source = dir->write("Two.java", "class Two {\n  int a = ;\n  int b = ;\n}\n");
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        area()->setActiveSubWindow(editor);
        editor->RichEdit1->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), javacTimeout);
        QCOMPARE(prompts->messages.at(0), source + " done compiling.\n\nPossible errors!");
        QCOMPARE(form->ActiveDocument(), output);
        QCOMPARE(QApplication::focusWidget(), output->RichEdit1);
        const QByteArray text = bytesOf(output->RichEdit1);
        QCOMPARE(caretLine(output->RichEdit1), output->RichEdit1->LineAt(text.indexOf("Two.java:2: error:")));
        QVERIFY(output->RichEdit1->SelLength() > 0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(form->ActiveDocument(), editor);
        QCOMPARE(editor->RichEdit1->CaretLineColumn().first, 2LL);
        // The next step goes on to the second message, not the first again.
        item(*form, "NextErrorItem")->trigger();
        QCOMPARE(editor->RichEdit1->CaretLineColumn().first, 3LL);
    }

    // Without the box: a quiet compile says it in the main status bar and
    // its window goes; one with output keeps its window, which tells it.
    void verdictWithoutABox()
    {
        chooseOptions([](TEditorOptionsForm &d) {
            QCOMPARE(d.VerdictBoxBox->accessibleName(), QStringLiteral("Tell the compile's verdict in a box"));
            QVERIFY(d.VerdictBoxBox->isChecked()); // the box by default
            d.VerdictBoxBox->setChecked(false);
        });
        QVERIFY(readAll(dir->filePath("TOLVANE.INI")).contains("\nVerdictBox=0\n"));

        const QString good = dir->write("Good.java", "class Good {}\n");
        TMDIChild *editor = compile(good);
        QTRY_VERIFY(!editor->Latest<TCompOutForm>());
        QCOMPARE(form->Documents().size(), 1);
        QCOMPARE(form->statusBar()->currentMessage(), good + " done compiling.");

        const QString bad = dir->write("Bad.java", "class Bad { int x = ; }\n");
        editor = compile(bad);
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        QVERIFY(output);
        QCOMPARE(output->Caption(), bad + " done compiling.Possible errors!");
        QCOMPARE(output->PanelText(2), QStringLiteral("Possible errors!"));
        QCOMPARE(output->PanelText(1), QStringLiteral("1 error"));
        QVERIFY(prompts->messages.isEmpty());
    }

    // More switches turn javac's warnings on; the window shows what javac
    // printed, and the command line it shows, pasted into a shell, prints
    // the same.
    void moreSwitchesAndTheCommandLineShown()
    {
        chooseOptions([](TEditorOptionsForm &d) {
            auto *group = part<QGroupBox>(d, "CompilerGroup");
            QCOMPARE(group->title(), QStringLiteral("Compiler"));
            QCOMPARE(d.MoreSwitchesEdit->accessibleName(), QStringLiteral("More switches"));
            QCOMPARE(d.MoreSwitchesEdit->parentWidget(), group);
            d.MoreSwitchesEdit->setText(QStringLiteral("-Xlint:all '-Xmaxwarns' 2"));
        });
        QVERIFY2(readAll(dir->filePath("TOLVANE.INI")).contains("\n\n[Build]\nMoreSwitches=-Xlint:all '-Xmaxwarns' 2\n"),
                 readAll(dir->filePath("TOLVANE.INI")));

        const QString source = dir->write("my dir/Raw.java", "import java.util.*;\n"
                                                             "class Raw { List l = new ArrayList(); void f() { l.add(1); } }\n");
        TMDIChild *editor = compile(source);
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        QVERIFY(output);
        const QByteArray shown = bytesOf(output->RichEdit1);
        // Two of javac's three warnings: -Xmaxwarns reached it as a word of its own.
        QVERIFY2(shown.contains("warning: [rawtypes] found raw type: List") && shown.endsWith("2 warnings\n"), shown);
        QVERIFY(!shown.contains("[unchecked]"));

        auto *panel = part<QLabel>(*output, "CommandPanel");
        QCOMPARE(panel->accessibleName(), QStringLiteral("Command line"));
        const QString line = panel->text();
        QVERIFY2(line.contains(QStringLiteral(" -Xlint:all -Xmaxwarns 2 -encoding UTF-8 ")), qPrintable(line));
        QAction *copy = part<QAction>(*panel, "CopyCommandLineItem");
        QVERIFY(panel->actions().contains(copy));
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), line);

        QFile::remove(dir->filePath("my dir/Raw.class"));
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        QVERIFY(shell.waitForFinished(javacTimeout));
        QCOMPARE(shell.readAll(), shown);
        QVERIFY(QFile::exists(dir->filePath("my dir/Raw.class")));
    }
};

QTEST_MAIN(VerdictTest)
#include "verdict_test.moc"
