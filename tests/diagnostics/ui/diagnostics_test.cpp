// From a compiler message to the source line, with the real javac: the
// output window's colours and count, double-click and Enter, and the editor
// the user is taken to.
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/EditorMarks.h"
#include "app/ui/Main.h"
#include "editor/ui/MarkerNumbers.h"
#include "editor/ui/RichEdit.h"
#include "build/ui/compunit.h"
#include "output/ui/OutputView.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

namespace {

long send(const TRichEdit *edit, unsigned int message, unsigned long w = 0, long l = 0)
{
    return edit->SendScintilla(message, w, l);
}

// The zero-based line of the output that holds `text`, or -1.
long lineHolding(const TRichEdit *edit, const QByteArray &text)
{
    const QByteArray all(edit->Bytes().data(), qsizetype(edit->Bytes().size()));
    const qsizetype at = all.indexOf(text);
    return at < 0 ? -1 : edit->LineAt(at);
}

// Scrolls a line to the top of the view and paints, as when the user
// scrolls to it: colours and marks go on lines as they come into view.
void showLine(TRichEdit *edit, long line)
{
    send(edit, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
    edit->viewport()->grab();
}

// Which colour indicator covers a line's text, as shown: 'e', 'w' or '-'.
char colourOf(TRichEdit *edit, long line)
{
    showLine(edit, line);
    const long start = send(edit, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(edit, QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    char colour = '-';
    for (long p = start; p < end; ++p) {
        const long on = send(edit, QsciScintillaBase::SCI_INDICATORALLONFOR, static_cast<unsigned long>(p));
        const char here = on & (1L << marks::errorText) ? 'e' : on & (1L << marks::warningText) ? 'w' : '-';
        if (p > start && here != colour)
            return '?'; // part of the line only
        colour = here;
    }
    return colour;
}

// A double-click as the window system delivers one: press, release, a
// second press, the double-click event, release.
void doubleClick(QWidget *widget, QPoint at)
{
    const QPointF local(at), global(widget->mapToGlobal(at));
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

} // namespace

class DiagnosticsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;


    QMdiArea *mdiArea() const { return part<QMdiArea>(*form, "MdiArea"); }

    // Compiles the active editor and waits for the verdict; returns its output window.
    TCompOutForm *compile()
    {
        TMDIChild *editor = form->ActiveEditor();
        const auto seen = prompts->messages.size();
        item(*form, "CompileItem")->trigger();
        if (!editor->Latest<TCompOutForm>())
            return nullptr;
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        // Empty while the compile runs.
        if (!output->PanelText(1).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&] { return prompts->messages.size() > seen; }, 60000))
            return nullptr;
        return editor->Latest<TCompOutForm>();
    }

    // Use.java in `folder` calls its neighbour Helper.java, which has an
    // error: Use's editor is opened and compiled, and javac reports both.
    // Returns the output window; `helper` is the neighbour's path.
    TCompOutForm *compileWithNeighbour(const QString &folder, QString &helper)
    {
        const QString use = dir->write(folder + "/Use.java", "public class Use {\n"
                                                             "    int n = new Helper().count();\n"
                                                             "}\n");
        helper = dir->write(folder + "/Helper.java", "public class Helper {\n"
                                                     "    int count() {\n"
                                                     "        return \"x\".lenght();\n"
                                                     "    }\n"
                                                     "}\n");
        form->OpenEditor(use, true);
        return compile();
    }

private slots:
    void init()
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        form->resize(900, 700);
        showAndStart(*form);
    }
    void cleanup()
    {
        form.reset();
        dir.reset();
    }

    void colouredLinesAndCount()
    {
        const QString source = dir->write("Mix.java", "import java.util.Date;\n"
                                                      "public class Mix {\n"
                                                      "    int y = new Date().getYear();\n"
                                                      "    int z = missing;\n"
                                                      "}\n");
        form->findChild<TCompileOptForm *>()->findChild<QCheckBox *>("CheckBox8")->setChecked(true); // deprecation
        form->OpenEditor(source, true);
        TCompOutForm *output = compile();
        QVERIFY(output);
        TRichEdit *out = output->RichEdit1;
        const long warning = lineHolding(out, "Mix.java:3: warning: [deprecation]");
        const long error = lineHolding(out, "Mix.java:4: error: cannot find symbol");
        QVERIFY(warning >= 0 && error > warning);
        QCOMPARE(colourOf(out, warning), 'w');
        QCOMPARE(colourOf(out, warning + 1), '-'); // source line
        QCOMPARE(colourOf(out, warning + 2), '-'); // caret line
        QCOMPARE(colourOf(out, error), 'e');
        QCOMPARE(colourOf(out, error + 3), '-'); // "  symbol: ..."
        QCOMPARE(colourOf(out, lineHolding(out, "1 error")), '-');
        QCOMPARE(output->PanelText(1), QStringLiteral("1 error, 1 warning"));
        // The verdict and caption stay as they are.
        QCOMPARE(prompts->messages.last(), source + " done compiling.\n\nPossible errors!");
        QCOMPARE(output->Caption(), source + " done compiling.Possible errors!");

        // Colours are no edit: nothing to undo, nothing modified.
        QVERIFY(!send(out, QsciScintillaBase::SCI_CANUNDO));
        QVERIFY(!out->Modified());

        const TDiagnosticList *list = TDiagnosticList::Of(output);
        QVERIFY(list);
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->At(0).severity, kestova::Severity::Warning);
        QCOMPARE(list->At(0).line, 3);
        QCOMPARE(list->At(0).column, 23);
        QCOMPARE(list->At(1).message, std::string("cannot find symbol\nsymbol:   variable missing\nlocation: class Mix"));
        QCOMPARE(list->AtLine(warning - 1), -1);
        QCOMPARE(list->AtLine(error + 4), 1); // "  location: ..."
        QCOMPARE(list->AtLine(error + 5), -1); // "1 error"

        // The lines of the messages follow the user's edits of the output,
        // line breaks typed in and taken out, as CR LF pairs are split and
        // joined.
        const auto owners = [&] {
            QList<int> owner;
            for (long line = 0; line < send(out, QsciScintillaBase::SCI_GETLINECOUNT); ++line)
                owner << list->AtLine(line);
            return owner;
        };
        const QList<int> before = owners();
        const QList<int> twoAbove = QList<int>{-1, -1} + before;
        out->ReplaceRange(0, 0, "typed\n\r\n");
        QCOMPARE(owners(), twoAbove);
        out->ReplaceRange(5, 6, ""); // "typed\r\n"
        QCOMPARE(owners(), QList<int>{-1} + before);
        out->ReplaceRange(5, 5, "\r"); // "typed\r\r\n"
        QCOMPARE(owners(), twoAbove);
        out->ReplaceRange(0, 8, "");
        QCOMPARE(owners(), before);
        // A break at the start of a message's line moves it down; one inside
        // it leaves the message where it starts.
        const long start = send(out, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(warning));
        out->ReplaceRange(start, start, "\n");
        out->ReplaceRange(start + 3, start + 3, "\n");
        QList<int> split = before;
        split.insert(warning, -1);
        split.insert(warning + 2, -1);
        QCOMPARE(owners(), split);
        QCOMPARE(colourOf(out, warning + 1), 'w');
    }

    void doubleClickAndEnterGoToTheSource()
    {
        // A tab and a non-ASCII letter before the error: columns are counted
        // as the editor counts them.
        const QString source = dir->write("T.java", "class T {\n"
                                                    "\tString s = \"\xc3\xa9t\xc3\xa9\"; int x = \"a\";\n"
                                                    "}\n");
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        TCompOutForm *output = compile();
        QVERIFY(output);
        TRichEdit *out = output->RichEdit1;
        const long header = lineHolding(out, "T.java:2: error: incompatible types");
        QVERIFY(header >= 0);
        const QString expected = QStringLiteral("   2: 28 "); // the '"' of "a"

        // Double-click on the caret line.
        mdiArea()->setActiveSubWindow(output);
        const long caretLine = send(out, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(header + 2));
        const QPoint at(send(out, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, caretLine) + 2,
                        send(out, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, caretLine) + 2);
        doubleClick(out->viewport(), at);
        QTRY_COMPARE(form->ActiveDocument(), static_cast<TDocumentWindow *>(editor));
        QTRY_COMPARE(editor->PanelText(0), expected);
        QCOMPARE(TDiagnosticList::Of(output)->Current(), 0);

        // Enter with the caret on the message line.
        editor->RichEdit1->SetSelection(0, 0);
        mdiArea()->setActiveSubWindow(output);
        out->SetSelection(send(out, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(header)), 0);
        const auto before = out->Bytes().size();
        QTest::keyClick(out, Qt::Key_Return);
        QCOMPARE(form->ActiveDocument(), static_cast<TDocumentWindow *>(editor));
        QTRY_COMPARE(editor->PanelText(0), expected);
        QCOMPARE(out->Bytes().size(), before);

        // Enter elsewhere types a line break as ever.
        mdiArea()->setActiveSubWindow(output);
        out->SetSelection(out->Length(), 0);
        QTest::keyClick(out, Qt::Key_Return);
        QCOMPARE(out->Bytes().size(), before + 1);
        QCOMPARE(form->ActiveDocument(), static_cast<TDocumentWindow *>(output));
    }

    void aMessageInAFileNotOpenOpensIt()
    {
        QString helper;
        TCompOutForm *output = compileWithNeighbour("two files", helper);
        QVERIFY(output);
        TRichEdit *out = output->RichEdit1;
        // javac names the neighbour by its place on the source path.
        const long location = lineHolding(out, "  location: class String");
        QVERIFY(lineHolding(out, (helper + ":3: error: cannot find symbol").toUtf8()) >= 0);
        QCOMPARE(form->Documents().size(), 2);
        mdiArea()->setActiveSubWindow(output);
        out->SetSelection(send(out, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(location)), 0);
        QTest::keyClick(out, Qt::Key_Enter);
        QCOMPARE(form->Documents().size(), 3);
        TMDIChild *opened = form->ActiveEditor();
        QVERIFY(opened);
        QCOMPARE(QFileInfo(opened->Caption()).canonicalFilePath(), QFileInfo(helper).canonicalFilePath());
        QCOMPARE(opened->RichEdit1->CaretLineColumn(), std::make_pair(3LL, 19LL)); // the '.' before lenght
        QCOMPARE(form->lastFile(), opened->Caption());
    }

    void nextAndPreviousErrorWalkTheMessages()
    {
        const QString use = dir->write("walk/Use.java", "import java.util.Date;\n"
                                                       "public class Use {\n"
                                                       "    int y = new Date().getYear();\n"
                                                       "    int n = new Helper().count();\n"
                                                       "    String s = 1;\n"
                                                       "}\n");
        const QString helper = dir->write("walk/Helper.java", "public class Helper {\n"
                                                             "    int count() {\n"
                                                             "        return \"x\".lenght();\n"
                                                             "    }\n"
                                                             "}\n");
        QAction *next = item(*form, "NextErrorItem");
        QAction *previous = item(*form, "PreviousErrorItem");
        QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
        QVERIFY(!next->isEnabled() && !previous->isEnabled()); // no window
        form->findChild<TCompileOptForm *>()->findChild<QCheckBox *>("CheckBox8")->setChecked(true); // deprecation
        form->OpenEditor(use, true);
        TMDIChild *useEditor = form->ActiveEditor();
        QVERIFY(!next->isEnabled()); // an editor, but nothing compiled
        TCompOutForm *output = compile();
        QVERIFY(output);
        QCOMPARE(output->PanelText(1), QStringLiteral("2 errors, 1 warning"));
        const TDiagnosticList *list = TDiagnosticList::Of(output);
        QVERIFY(next->isEnabled() && previous->isEnabled());

        // javac's order; F8 from the editor, as the user presses it.
        mdiArea()->setActiveSubWindow(useEditor);
        const auto place = [&] {
            TMDIChild *at = form->ActiveEditor();
            const auto [line, column] = at->RichEdit1->CaretLineColumn();
            return QStringLiteral("%1:%2:%3").arg(QFileInfo(at->Caption()).fileName()).arg(line).arg(column);
        };
        const auto outputMark = [&] {
            return send(output->RichEdit1, QsciScintillaBase::SCI_MARKERNEXT, 0, 1L << marks::currentMessage);
        };
        QTest::keyClick(useEditor->RichEdit1, Qt::Key_F8);
        QCOMPARE(place(), QStringLiteral("Use.java:3:23"));
        QCOMPARE(outputMark(), lineHolding(output->RichEdit1, "Use.java:3: warning"));
        next->trigger();
        QCOMPARE(place(), QStringLiteral("Use.java:5:16"));
        next->trigger(); // into the neighbour, opened from disk
        QCOMPARE(place(), QStringLiteral("Helper.java:3:19"));
        QCOMPARE(QFileInfo(form->ActiveEditor()->Caption()).canonicalFilePath(), QFileInfo(helper).canonicalFilePath());
        QCOMPARE(outputMark(), lineHolding(output->RichEdit1, (helper + ":3: error").toUtf8()));
        QCOMPARE(list->Current(), 2);
        QCOMPARE(TEditorMarks::Of(form->ActiveEditor()->RichEdit1)->Count(), 1); // opened with its mark
        // Past the last: a beep, nothing moves; the walk goes on from the
        // neighbour's window, which has no compile of its own.
        QVERIFY(next->isEnabled());
        next->trigger();
        QCOMPARE(prompts->beeps, 1);
        QCOMPARE(place(), QStringLiteral("Helper.java:3:19"));
        QCOMPARE(list->Current(), 2);
        previous->trigger();
        QCOMPARE(place(), QStringLiteral("Use.java:5:16"));
        previous->trigger();
        previous->trigger();
        QCOMPARE(prompts->beeps, 2);
        QCOMPARE(place(), QStringLiteral("Use.java:3:23"));

        // Closing the output window leaves nothing to walk.
        output->close();
        mdiArea()->setActiveSubWindow(useEditor);
        QTRY_VERIFY(!next->isEnabled() && !previous->isEnabled());
    }

    void marksInTheEditors()
    {
        const QByteArray useText = "import java.util.Date;\n"
                                   "public class Use {\n"
                                   "    int y = new Date().getYear();\n"
                                   "    int n = new Helper().count();\n"
                                   "    String s = 1;\n"
                                   "}\n";
        const QString use = dir->write("marks/Use.java", useText);
        const QString helper = dir->write("marks/Helper.java", "public class Helper {\n"
                                                              "    int count() {\n"
                                                              "        return \"x\".lenght();\n"
                                                              "    }\n"
                                                              "}\n");
        form->findChild<TCompileOptForm *>()->findChild<QCheckBox *>("CheckBox8")->setChecked(true); // deprecation
        form->OpenEditor(helper, true);
        TMDIChild *helperEditor = form->ActiveEditor();
        form->OpenEditor(use, true);
        TMDIChild *useEditor = form->ActiveEditor();
        QVERIFY(compile());
        TRichEdit *edit = useEditor->RichEdit1;

        // Per line: the margin mark ('e', 'w', '-'), and the squiggled text,
        // as the editor shows them.
        const auto marksOf = [](TRichEdit *e) {
            QStringList lines;
            const long count = send(e, QsciScintillaBase::SCI_GETLINECOUNT);
            for (long line = 0; line < count; ++line) {
                showLine(e, line);
                const long set = send(e, QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line));
                QString shown = set & (1L << marks::errorMark) ? "e" : set & (1L << marks::warningMark) ? "w" : "-";
                const long start = send(e, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
                const long end = send(e, QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
                for (long p = start; p < end; ++p) {
                    const long on = send(e, QsciScintillaBase::SCI_INDICATORALLONFOR, static_cast<unsigned long>(p));
                    if (on & (1L << marks::errorSquiggle))
                        shown += QChar(e->Bytes()[p]).toUpper();
                    else if (on & (1L << marks::warningSquiggle))
                        shown += QChar(e->Bytes()[p]);
                }
                lines << shown;
            }
            send(e, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0);
            return lines.join(' ');
        };
        QCOMPARE(marksOf(edit), QStringLiteral("- - w. - e1 - -"));
        QCOMPARE(marksOf(helperEditor->RichEdit1), QStringLiteral("- - e. - - -"));

        // Never an edit: same bytes, nothing to undo, not modified.
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), useText);
        QVERIFY(!send(edit, QsciScintillaBase::SCI_CANUNDO));
        QVERIFY(!edit->Modified());

        // The message when the mouse rests on the squiggle or the margin mark.
        const TEditorMarks *marks = TEditorMarks::Of(edit);
        const auto pointAt = [&](long line, long column) {
            const long p = send(edit, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) + column;
            return QPoint(send(edit, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, p) + 1,
                          send(edit, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, p) + 2);
        };
        const QString incompatible = QStringLiteral("error: incompatible types: int cannot be converted to String");
        QCOMPARE(marks->HoverText(pointAt(4, 15).x(), pointAt(4, 15).y()), incompatible);
        QCOMPARE(marks->HoverText(3, pointAt(4, 0).y()), incompatible); // over the margin
        QCOMPARE(marks->HoverText(pointAt(4, 8).x(), pointAt(4, 8).y()), QString());
        QCOMPARE(marks->HoverText(3, pointAt(3, 0).y()), QString());

        // Marks move with the text.
        edit->ReplaceRange(0, 0, "// moved\n");
        QCOMPARE(marksOf(edit), QStringLiteral("- - - w. - e1 - -"));
        QCOMPARE(marks->HoverText(3, pointAt(5, 0).y()), incompatible);

        // The next compile of the file: its marks and those it left in the
        // neighbour go; the neighbour, mended, gets none.
        const long fix = std::string_view(helperEditor->RichEdit1->Bytes()).find("lenght");
        helperEditor->RichEdit1->ReplaceRange(fix, fix + 6, "length");
        helperEditor->Save();
        prompts->answers = {Prompts::Answer::Yes};
        mdiArea()->setActiveSubWindow(useEditor);
        QVERIFY(compile());
        QCOMPARE(marksOf(edit), QStringLiteral("- - - w. - e1 - -"));
        QCOMPARE(marksOf(helperEditor->RichEdit1), QStringLiteral("- - - - - -"));

        // The file read again from disk: the marks were for the text that went.
        useEditor->Reload();
        QCOMPARE(marksOf(edit), QStringLiteral("- - - - - - - -"));
        QCOMPARE(marks->HoverText(3, pointAt(5, 0).y()), QString());
    }

    // A line typed before the next compile is in its messages' lines
    // already: their marks are not moved down for it.
    void aLineTypedBeforeACompileMovesNoMark()
    {
        form->OpenEditor(dir->write("Again.java", "class Again {\n    int x = y;\n}\n"), true);
        TMDIChild *editor = form->ActiveEditor();
        QVERIFY(compile());
        const auto marked = [editor](long line) {
            return (send(editor->RichEdit1, QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)) &
                    (1L << marks::errorMark)) != 0;
        };
        QVERIFY(marked(1));
        editor->RichEdit1->ReplaceRange(0, 0, "// a line first\n");
        QVERIFY(marked(2));
        QVERIFY(editor->Save());
        mdiArea()->setActiveSubWindow(editor);
        QVERIFY(compile());
        QVERIFY(marked(2));
        QVERIFY(!marked(3));
    }

    // A file the compile's messages point into, opened after it from the
    // File menu, shows their marks; once the output window has gone, there
    // are none to find.
    void anEditorOpenedLaterFindsItsMarks()
    {
        QString helper;
        TCompOutForm *output = compileWithNeighbour("later", helper);
        QVERIFY(output);
        form->OpenEditor(helper, true);
        const TEditorMarks *marks = TEditorMarks::Of(form->ActiveEditor()->RichEdit1);
        QVERIFY(marks);
        QCOMPARE(marks->Count(), 1);
        QCOMPARE(marks->From(), TDiagnosticList::Of(output));

        QPointer<TCompOutForm> gone(output);
        output->close();
        QTRY_VERIFY(gone.isNull());
        form->OpenEditor(helper, true);
        QVERIFY(!TEditorMarks::Of(form->ActiveEditor()->RichEdit1));
    }

    void goesToTheLineInTheMiddleOfTheView()
    {
        QByteArray text = "class Far {\n";
        for (int i = 0; i < 300; ++i)
            text += "    // filler\n";
        text += "    int x = \"far\";\n";
        for (int i = 0; i < 300; ++i)
            text += "    // filler\n";
        text += "}\n";
        const QString source = dir->write("Far.java", text);
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        QVERIFY(compile());
        form->GoToSource(TDiagnosticList::Of(editor->Latest<TCompOutForm>())->At(0));
        const TRichEdit *edit = editor->RichEdit1;
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral(" 302: 13 "));
        const long first = send(edit, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long onScreen = send(edit, QsciScintillaBase::SCI_LINESONSCREEN);
        QVERIFY2(onScreen > 4, QByteArray::number(onScreen));
        QVERIFY2(qAbs(301 - (first + onScreen / 2)) <= 1, QByteArray::number(first));
    }

    void opensTheFileWhenNoWindowHasIt()
    {
        const QString source = dir->write("src/Shown.java", "class Shown {\n  int a;\n  int b;\n}\n");
        QCOMPARE(form->Documents().size(), 0);
        // Spelled through "..", as a compile in another directory names it.
        const std::string spelled = (dir->path() + "/src/../src/Shown.java").toStdString();
        form->GoToSource({kestova::Severity::Error, spelled, 3, 3, "m"});
        QCOMPARE(form->Documents().size(), 1);
        TMDIChild *editor = form->ActiveEditor();
        QVERIFY(editor);
        QCOMPARE(editor->RichEdit1->Bytes(), std::string_view("class Shown {\n  int a;\n  int b;\n}\n"));
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("   3:  3 "));
        QVERIFY(!editor->RichEdit1->Modified());
        QCOMPARE(form->lastFile(), editor->Caption());

        // Open now: the same window again, by another spelling; a line past
        // the end goes to the last line, a column past the end to its end.
        item(*form, "FileNewItem")->trigger();
        form->GoToSource({kestova::Severity::Error, source.toStdString(), 99, 99, "m"});
        QCOMPARE(form->Documents().size(), 2);
        QCOMPARE(form->ActiveEditor(), editor);
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("   5:  1 "));
        form->GoToSource({kestova::Severity::Error, source.toStdString(), 2, 99, "m"});
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("   2:  9 "));
        form->GoToSource({kestova::Severity::Error, source.toStdString(), 1, 99, "m"}); // where the text starts too
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("   1: 14 "));
    }

    // Over a view that keeps only the last of the output, the messages go
    // with their lines: one whose first line made way stays while a line
    // of it is kept, the rest are numbered again, the walk goes on from
    // the first kept, and a holder of the old messages keeps them whole.
    void messagesGoWithTheirLines()
    {
        TOutputView view;
        view.resize(400, 200);
        // Lines of 8 bytes: 8 of them and their index fit in 150 bytes.
        view.SetOutputLimit(150);
        TDiagnosticList list(&view);
        const auto append = [&](int from, int to) {
            for (int n = from; n < to; ++n)
                view.Append((n < 10 ? "line 0" : "line ") + std::to_string(n) + "\n");
            list.DropAbove(static_cast<long>(view.Text().firstLine()));
        };
        append(0, 8);
        // Messages on lines 1; 2 and 4; 5; 6 and 7.
        const std::pair<long, long> tied[] = {{1, -1}, {2, 4}, {5, -1}, {6, 7}};
        for (const auto &[head, further] : tied) {
            list.Add({kestova::Severity::Error, "/w/A.java", head * 10, 0, "m" + std::to_string(head)}, head);
            if (further >= 0)
                list.AddLine(further);
        }
        QCOMPARE(list.Count(), 4);
        list.SetCurrent(1);
        const auto held = list.Messages();

        append(8, 12); // lines 0 to 3 made way
        QCOMPARE(view.Text().firstLine(), std::size_t{4});
        QCOMPARE(list.Count(), 3);
        const char *expected[] = {"m2", "m5", "m6"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list.At(i).message, std::string(expected[i]));
        const struct {
            long line;
            int message;
        } atLines[] = {{1, -1}, {2, -1}, {3, -1}, {4, 0}, {5, 1}, {6, 2}, {7, 2}, {8, -1}};
        for (const auto &[line, message] : atLines)
            QVERIFY2(list.AtLine(line) == message, qPrintable(QString::number(line)));
        // The current message is kept, numbered anew; the walk goes on from it.
        QCOMPARE(list.Current(), 0);
        QCOMPARE(list.Step(1), 1);
        QCOMPARE(view.CaretLine(), 5L);
        // The holder's messages are as they were.
        QCOMPARE(held->at(0).message, std::string("m1"));
        QVERIFY(list.Messages() != held);

        append(12, 15); // lines 4 to 6 made way
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.At(0).message, std::string("m6"));
        QCOMPARE(list.Current(), -1); // m5 made way
        QCOMPARE(list.Step(-1), -1);
        QCOMPARE(list.Step(1), 0);
        // m6's first line made way: the walk goes to the one kept.
        QCOMPARE(view.CaretLine(), 7L);
        list.Add({kestova::Severity::Error, "/w/B.java", 3, 0, "m14"}, 14);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.AtLine(14), 1);
        QCOMPARE(list.Files().runs().front().messages.front().index, std::size_t{3});
        QCOMPARE(list.Files().runs().back().file, std::string("/w/B.java"));

        append(15, 40); // all made way
        QCOMPARE(list.Count(), 0);
        QVERIFY(list.Files().runs().empty());
        QCOMPARE(list.Step(1), -1);
    }
};

QTEST_MAIN(DiagnosticsTest)
#include "diagnostics_test.moc"
