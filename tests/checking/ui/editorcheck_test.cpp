// Checking while typing in the whole frame, with the real helper and JDK:
// the marks and the count of a check, edits that drop a check under way, a
// compile's marks in place of the check's, the files not checked, the
// setting.
#include "build/ui/compunit.h"
#include "checking/ui/EditorCheck.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/EditorMarks.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/EditorOptions.h"
#include "editor/ui/MarkerNumbers.h"
#include "frametest.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>

namespace {

// The helper's JVM starts on a loaded machine within this.
constexpr int helperMs = 60000;

long send(TRichEdit *edit, unsigned int message, unsigned long w = 0, long l = 0)
{
    return edit->SendScintilla(message, w, l);
}

// What the panel says; empty while it is hidden.
QString said(const TMDIChild *editor)
{
    const QLabel *panel = TEditorCheck::Of(editor)->CheckPanel;
    return panel->isVisible() ? panel->text() : QString();
}

// The words under the squiggles of `indicator`, in text order.
QStringList squiggled(TRichEdit *edit, int indicator)
{
    QStringList words;
    const std::string_view text = edit->Bytes();
    long from = -1;
    for (long p = 0; p <= static_cast<long>(text.size()); ++p) {
        const bool on = p < static_cast<long>(text.size()) &&
                        send(edit, QsciScintillaBase::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), p) > 0;
        if (on && from < 0)
            from = p;
        if (!on && from >= 0) {
            words << QString::fromUtf8(text.substr(from, p - from).data(), p - from);
            from = -1;
        }
    }
    return words;
}

int checkMarks(const TMDIChild *editor)
{
    const TEditorMarks *marks = TEditorMarks::Of(editor->RichEdit1, TEditorMarks::Kind::Check);
    return marks ? marks->Count() : 0;
}

} // namespace

class EditorCheckTest : public FrameTest {
    Q_OBJECT

    TMDIChild *open(const QString &name, const QByteArray &bytes)
    {
        form->OpenEditor(dir->write(name, bytes), true);
        return form->ActiveEditor();
    }

    QStringList classFiles() const
    {
        QStringList found;
        QDirIterator it(dir->path(), {"*.class"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private slots:
    void init() { startFrame(); }
    void cleanup() { endFrame(); }

    // Opened, the file is checked at once; edits, saved or not, are checked
    // a second after the last one; nothing is written.
    void marksTheTextAsItStands()
    {
        TMDIChild *editor = open("Two.java", "class Two {\n    int x = y;\n    String s = 1;\n}\n");
        TRichEdit *edit = editor->RichEdit1;
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 2 errors"), helperMs);
        QCOMPARE(TEditorCheck::Of(editor)->CheckPanel->accessibleName(), QStringLiteral("Check: 2 errors"));
        QCOMPARE(squiggled(edit, marks::checkErrorSquiggle), (QStringList{"y", "1"}));
        QCOMPARE(squiggled(edit, marks::errorSquiggle), QStringList());
        QCOMPARE(send(edit, QsciScintillaBase::SCI_MARKERGET, 1), 1L << marks::checkErrorMark);
        // Lighter than a compile's red; the control keeps colours as 0xBBGGRR.
        const auto colour = [edit](int indicator) {
            const long bgr = send(edit, QsciScintillaBase::SCI_INDICGETFORE, static_cast<unsigned long>(indicator));
            return QColor(bgr & 0xff, bgr >> 8 & 0xff, bgr >> 16 & 0xff);
        };
        const QColor check = colour(marks::checkErrorSquiggle), compile = colour(marks::errorSquiggle);
        QVERIFY2(check.lightness() > compile.lightness(), qPrintable(check.name() + " " + compile.name()));

        // The message on hover, over the squiggle and over the margin.
        const long y = std::string_view(edit->Bytes()).find(" y;") + 1;
        const QPoint at(send(edit, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, y) + 1,
                        send(edit, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, y) + 2);
        const QString message = QStringLiteral("error: cannot find symbol\nsymbol:   variable y\nlocation: class Two");
        QCOMPARE(TEditorMarks::HoverTextOf(edit, at.x(), at.y()), message);
        QCOMPARE(TEditorMarks::HoverTextOf(edit, 3, at.y()), message);

        // Mended one by one, not saved.
        edit->ReplaceRange(y, y + 1, "0");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        QCOMPARE(squiggled(edit, marks::checkErrorSquiggle), QStringList{"1"});
        const long one = std::string_view(edit->Bytes()).find("= 1;") + 2;
        edit->ReplaceRange(one, one + 1, "\"1\"");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: no errors"), helperMs);
        QCOMPARE(checkMarks(editor), 0);
        QCOMPARE(send(edit, QsciScintillaBase::SCI_MARKERGET, 1), 0L);
        QVERIFY(edit->Modified());
        QCOMPARE(classFiles(), QStringList());
    }

    // A Latin-1 document is read as it is shown: the error is the unknown
    // name after the accented one, at its column.
    void readsALatin1DocumentAsShown()
    {
        TMDIChild *editor = open("L.java", "class L { int caf\xe9 = 1; int x = caf\xe9 + zz; }\n");
        QVERIFY(!editor->RichEdit1->IsUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        QCOMPARE(squiggled(editor->RichEdit1, marks::checkErrorSquiggle), QStringList{"zz"});
    }

    // The check under way when the text changes is of the text before: its
    // result never shows.
    void aLaterEditDropsTheCheckUnderWay()
    {
        // Opened before the helper is up, its first check waits for the
        // helper's start; the edit comes meanwhile.
        TMDIChild *editor = open("Late.java", "class Late { int x = ; }\n");
        TRichEdit *edit = editor->RichEdit1;
        QStringList shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (shown.isEmpty() || shown.back() != said(editor))
                shown << said(editor);
        });
        watch.start(2);
        const long gap = std::string_view(edit->Bytes()).find("= ;") + 2;
        edit->ReplaceRange(gap, gap, "1");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: no errors"), helperMs);
        QTest::qWait(300);
        QCOMPARE(shown, (QStringList{"", "Check: no errors"}));

        // Typing on while checks run: each edit within the quiet second
        // puts the check off; only the text as it ends is checked.
        shown.clear();
        for (const char *digit : {"2", "3", "4"}) {
            edit->ReplaceRange(gap, gap + 1, digit);
            QTest::qWait(300);
        }
        edit->ReplaceRange(gap, gap + 1, "");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        QTest::qWait(300);
        QCOMPARE(shown, (QStringList{"Check: no errors", "Check: 1 error"}));
    }

    // A compile's marks take the place of the check's; the next check, after
    // the next edit, shows its own beside them.
    void aCompileReplacesTheCheck()
    {
        TMDIChild *editor = open("Comp.java", "class Comp {\n    int x = y;\n}\n");
        TRichEdit *edit = editor->RichEdit1;
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        item(*form, "CompileItem")->trigger();
        QCOMPARE(checkMarks(editor), 0);
        QCOMPARE(said(editor), QString());
        const auto compiled = [editor] {
            const TCompOutForm *output = editor->Latest<TCompOutForm>();
            return output && !output->ReadersRunning();
        };
        QTRY_VERIFY_WITH_TIMEOUT(compiled(), helperMs);
        QTRY_COMPARE(squiggled(edit, marks::errorSquiggle), QStringList{"y"});
        QTest::qWait(TEditorCheck::quietMs + 300);
        QCOMPARE(said(editor), QString()); // no check without an edit

        edit->ReplaceRange(0, 0, "// a line more\n");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        QCOMPARE(squiggled(edit, marks::checkErrorSquiggle), QStringList{"y"});
        QCOMPARE(squiggled(edit, marks::errorSquiggle), QStringList{"y"});
    }

    // Compile All replaces the checks of every open file it compiles.
    void aCompileAllReplacesTheChecksOfItsFiles()
    {
        TMDIChild *other = open("Other.java", "class Other {\n    int x = z;\n}\n");
        TMDIChild *editor = open("Comp.java", "class Comp {\n    int x = y;\n}\n");
        QTRY_COMPARE_WITH_TIMEOUT(said(other), QStringLiteral("Check: 1 error"), helperMs);
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        item(*form, "CompileAllItem")->trigger();
        QCOMPARE(checkMarks(other), 0);
        QCOMPARE(said(other), QString());
        QTRY_COMPARE_WITH_TIMEOUT(squiggled(other->RichEdit1, marks::errorSquiggle), QStringList{"z"}, helperMs);
        QCOMPARE(squiggled(editor->RichEdit1, marks::errorSquiggle), QStringList{"y"});
    }

    // Documents of 4 MB or more are not checked; others than Java sources
    // are not either.
    void offForThisFile()
    {
        QByteArray big = "class Big {\n";
        while (big.size() < 4 << 20)
            big += "    // filler filler filler filler filler filler filler filler\n";
        big += "}\n";
        TMDIChild *editor = open("Big.java", big);
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: off for this file"), helperMs);
        QCOMPARE(TEditorCheck::Of(editor)->CheckPanel->accessibleName(), QStringLiteral("Check: off for this file"));
        QCOMPARE(checkMarks(editor), 0);

        // Under the limit again, it is checked.
        editor->RichEdit1->ReplaceRange(12, big.size() - 2, "int x = ;\n");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);

        TMDIChild *notes = open("Notes.txt", "class Notes { int x = ; }\n");
        QTest::qWait(TEditorCheck::quietMs + 300);
        QCOMPARE(said(notes), QString());
    }

    void turnedOffInEditorOptions()
    {
        TMDIChild *editor = open("Off.java", "class Off { int x = ; }\n");
        QTRY_COMPARE_WITH_TIMEOUT(said(editor), QStringLiteral("Check: 1 error"), helperMs);
        prompts->modals.push_back([](QDialog &d) {
            auto &options = *qobject_cast<TEditorOptionsForm *>(&d);
            [&] {
                QCOMPARE(options.CheckWhileTypingBox->accessibleName(), QStringLiteral("Check Java while typing"));
                QVERIFY(options.CheckWhileTypingBox->isChecked());
            }();
            options.CheckWhileTypingBox->setChecked(false);
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QVERIFY(readAll(dir->filePath("TOLVANE.INI")).contains("\nCheckWhileTyping=0\n"));
        QCOMPARE(said(editor), QString());
        QCOMPARE(checkMarks(editor), 0);
        editor->RichEdit1->ReplaceRange(0, 0, " ");
        QTest::qWait(TEditorCheck::quietMs + 300);
        QCOMPARE(said(editor), QString());
    }
};

QTEST_MAIN(EditorCheckTest)
#include "editorcheck_test.moc"
