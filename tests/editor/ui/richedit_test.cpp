// Editor windows' text control: colouring by file name, and loading.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "colouring/ui/Highlighting.h"
#include "editor/ui/RichEdit.h"
#include "colouring/ui/ViewColouring.h"
#include "editor/ui/MarkerNumbers.h"
#include "uitest.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <optional>

using Language = kestova::Language;
using Base = QsciScintillaBase;

// Drives a real main form, on files in a temporary folder, to check which language a file name
// selects, how its text is coloured and how files load. Qt Test runs init and cleanup around each
// test and each data row, so no form or file is carried from one to the next. Small documents are
// checked by the style bytes their lexer writes. Big ones have no style bytes and show colours as
// an indicator, which is compared with a second control that colours the same text whole. Loading
// and the colouring scan go on in the event loop, so tests wait for Loading() or
// ColouringPending() to end before they rely on the result.
class RichEditTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    // The form is built on a reference to these prompts, so they must outlive it. Declared before
    // the form, they are also destroyed after it.
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;
    QString oldCwd;

    QString path(const QString &name) const { return dir->filePath(name); }
    // Writes the file first, then opens it, and returns the control of the window that became
    // active. A big file may still be loading on return, with the text empty. The window owns the
    // control, so the pointer ends with it.
    TRichEdit *open(const QString &name, const QByteArray &bytes)
    {
        writeAll(path(name), bytes);
        form->OpenEditor(path(name), true);
        return form->ActiveEditor()->RichEdit1;
    }
    // The style the lexer gives the first byte of `word`, the whole text coloured.
    static int styleOf(TRichEdit *edit, const char *word)
    {
        // Scintilla styles text lazily, as far as it has been shown. Without this call a word out
        // of view could still have style 0.
        edit->SendScintilla(Base::SCI_COLOURISE, 0UL, -1L);
        // The first occurrence counts, so callers pass enough text to pick the right one: "Hello
        // {" is the class name, "class=" the attribute. A missing word gives -1, which is no
        // style, so the comparison fails.
        const auto at = edit->Bytes().find(word);
        return at == std::string_view::npos
                   ? -1
                   : static_cast<int>(edit->SendScintilla(Base::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }
    // Whether a document keeps a style byte per character is settled when Scintilla creates it, so
    // this tells which kind of document the control holds now.
    static bool hasStyleBytes(TRichEdit *edit)
    {
        return (edit->SendScintilla(Base::SCI_GETDOCUMENTOPTIONS) & Base::SC_DOCUMENTOPTION_STYLES_NONE) == 0;
    }
    static long colour(TRichEdit *edit, int style)
    {
        return edit->SendScintilla(Base::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    }
    // A big document's text coloured by its lexer over the whole text at
    // once, as the colours it should show.
    struct WholeColours {
        Base whole;
        kestova::StyleColours colours;
        // Copies the text as it is now. After an edit the positions and colours no longer match,
        // so the tests build a new one before comparing again.
        WholeColours(TRichEdit *edit, Language language) : colours(styleColours(language))
        {
            const std::string_view bytes = edit->Bytes();
            whole.SendScintilla(Base::SCI_SETCODEPAGE, static_cast<unsigned long>(Base::SC_CP_UTF8));
            // The length goes with the pointer, as a string_view need not end in a zero byte.
            whole.SendScintilla(Base::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
            setDocumentLanguage(whole, language);
            whole.SendScintilla(Base::SCI_COLOURISE, 0UL, -1L);
        }
        std::uint32_t at(long position) const
        {
            // The style byte at the position is the index into the language's colour table, which
            // turns a lexer's style into the colour a big document should show there.
            return colours.of[static_cast<std::size_t>(
                whole.SendScintilla(Base::SCI_GETSTYLEAT, static_cast<unsigned long>(position)))];
        }
    };
    // The first place in view, `line` shown, whose colour is not the
    // whole text's, or an empty text.
    static QString firstWrongColour(TRichEdit *edit, long line, const WholeColours &wanted)
    {
        edit->ShowPlace(line, 1);
        edit->grab(); // shown, and so coloured
        // Asked for after scrolling and painting, since both decide what is in view. The lines
        // count from 0, as Scintilla's messages expect, while ShowPlace and the message below
        // count from 1.
        const auto [first, last] = edit->ShownLines();
        const long from = edit->SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
        const long to = edit->SendScintilla(Base::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
        // The end position lies before the line break, so the last line's break is left out, while
        // the breaks between the shown lines are compared too.
        for (long p = from; p < to; ++p) {
            const long value = edit->SendScintilla(Base::SCI_INDICATORVALUEAT,
                                                   static_cast<unsigned long>(marks::viewColours), p);
            // An indicator value of 0 means nothing is set there, and so the plain colour.
            // Otherwise the low 24 bits are the colour: 0x10000ff gives 0x0000ff. The bit above
            // them lets black, 0x1000000, differ from unset.
            const auto shown = value == 0 ? kestova::StyleColours::plain : static_cast<std::uint32_t>(value & 0xffffff);
            if (shown != wanted.at(p))
                return QStringLiteral("line %1: %2 shown %3, wanted %4")
                    .arg(edit->LineAt(p) + 1)
                    .arg(QString::fromUtf8(edit->Bytes().substr(static_cast<std::size_t>(p), 30).data(), 30))
                    .arg(shown, 0, 16)
                    .arg(wanted.at(p), 0, 16);
        }
        return {};
    }

private slots:
    // The order matters: the current directory is the temporary folder before the form starts, and
    // the prompts exist before the form takes its reference. The wait at the end makes sure the
    // window is really on screen, as painting and key tests need.
    void init()
    {
        dir = std::make_unique<TestFolder>();
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir->path());
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{QStringLiteral("kestova")});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Runs after failed tests too, so documents may still hold edits; they are marked unmodified
    // before the form goes. The current directory is put back before the folder is removed, since
    // some systems refuse to delete the directory a process is in.
    void cleanup()
    {
        for (auto *d : form->Documents())
            d->RichEdit1->SetModified(false);
        form.reset();
        QDir::setCurrent(oldCwd);
        dir.reset();
    }

    void javaIsColouredInTheSharedColours()
    {
        TRichEdit *edit = open("Hello.java", "// greets\nclass Hello { String s = \"hi\"; int n = 42; }\n");
        QCOMPARE(edit->ShownLanguage(), Language::Java);
        using J = QsciLexerJava;
        // Each word is looked up by its first byte. "\"hi" starts at the opening quote, so the
        // quote itself has to carry the string style.
        const int comment = styleOf(edit, "greets"), keyword = styleOf(edit, "class"),
                  string = styleOf(edit, "\"hi"), number = styleOf(edit, "42"), plain = styleOf(edit, "Hello {");
        QCOMPARE(comment, int(J::CommentLine));
        QCOMPARE(keyword, int(J::Keyword));
        QCOMPARE(string, int(J::DoubleQuotedString));
        QCOMPARE(number, int(J::Number));
        // Each kind in a colour of its own, none of them the plain text's.
        const QSet<long> colours{colour(edit, comment), colour(edit, keyword), colour(edit, string),
                                 colour(edit, number), colour(edit, plain)};
        // A set drops duplicates, so two kinds sharing a colour would leave four or fewer.
        QCOMPARE(colours.size(), 5);
        // Every style shows the document's font.
        const QFont font = edit->ShownFont();
        for (const int style : {comment, keyword, string, number, plain})
            QCOMPARE(edit->SendScintilla(Base::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)),
                     long(font.pointSize()));
        // The next document gets the same colours.
        TRichEdit *second = open("Other.jav", "class Other {}\n");
        QCOMPARE(colour(second, styleOf(second, "class")), colour(edit, keyword));
    }

    void htmlWithItsScriptIsColoured()
    {
        // The upper-case extension also checks that case does not matter when the language is
        // chosen.
        TRichEdit *edit = open("page.HTM", "<p class=\"x\">hi<!-- note --><script>var n = 1; // js\n</script>\n");
        QCOMPARE(edit->ShownLanguage(), Language::Html);
        using H = QsciLexerHTML;
        QCOMPARE(styleOf(edit, "p class"), int(H::Tag));
        QCOMPARE(styleOf(edit, "class="), int(H::Attribute));
        QCOMPARE(styleOf(edit, "\"x\""), int(H::HTMLDoubleQuotedString));
        QCOMPARE(styleOf(edit, "<!--"), int(H::HTMLComment));
        QCOMPARE(styleOf(edit, "var"), int(H::JavaScriptKeyword));
        QCOMPARE(styleOf(edit, "// js"), int(H::JavaScriptCommentLine));
        // Embedded scripts on the same white paper as the rest.
        QCOMPARE(edit->SendScintilla(Base::SCI_STYLEGETBACK, static_cast<unsigned long>(H::JavaScriptKeyword)),
                 edit->SendScintilla(Base::SCI_STYLEGETBACK, static_cast<unsigned long>(H::Default)));
    }

    void otherNamesStayPlainAndCarryNoStyleBytes()
    {
        // The last name shows that .java counts at the end of a name, not in the middle of it.
        for (const char *name : {"notes.txt", "Makefile", "Hello.java.orig"}) {
            TRichEdit *edit = open(name, "class Hello { int n = 42; }\n");
            QCOMPARE(edit->ShownLanguage(), Language::None);
            QVERIFY2(!hasStyleBytes(edit), name);
        }
    }

    void highlightingSwitchesOffAndOnAgain()
    {
        TRichEdit *edit = open("A.java", "class A {}\n");
        edit->SetHighlighting(false);
        QCOMPARE(edit->ShownLanguage(), Language::None);
        // styleOf asks for the whole text to be coloured, so 0 here means that no lexer is left to
        // style it, not that colouring was still due.
        QCOMPARE(styleOf(edit, "class"), 0);
        edit->SetHighlighting(true);
        QCOMPARE(edit->ShownLanguage(), Language::Java);
        QCOMPARE(styleOf(edit, "class"), int(QsciLexerJava::Keyword));
        // A font chosen later reaches the lexer's styles too.
        QFont big = edit->ShownFont();
        big.setPointSize(big.pointSize() + 7);
        edit->SetEditorFont(big);
        QCOMPARE(edit->SendScintilla(Base::SCI_STYLEGETSIZE, static_cast<unsigned long>(QsciLexerJava::Keyword)),
                 long(big.pointSize()));
    }

    void savedUnderAJavaNameTheTextIsColouredWithNothingLost()
    {
        // Loaded plain, without style bytes; edited; then saved as Java.
        TRichEdit *edit = open("draft.txt", "class Draft {}\n");
        QVERIFY(!hasStyleBytes(edit));
        // Inserts 7 bytes before the text, then puts the caret at 3, inside the new line. Both the
        // edit and a caret away from 0 must survive the change to Java.
        edit->SetSelection(0, 0);
        edit->ReplaceSelection("// new\n");
        edit->SetSelection(3, 0);
        // Save As takes its file name from this queue, so it has to be filled before the command
        // is triggered.
        prompts->files.push_back(path("Draft.java"));
        item(*form, "FileSaveAsItem")->trigger();
        QCOMPARE(readAll(path("Draft.java")), QByteArray("// new\nclass Draft {}\n"));
        QCOMPARE(edit->ShownLanguage(), Language::Java);
        // Style bytes cannot be added to a document created without them, so the text has to move
        // to another one. That is why the text, the unmodified state and the caret are checked
        // next.
        QVERIFY(hasStyleBytes(edit));
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())),
                 QByteArray("// new\nclass Draft {}\n"));
        QVERIFY(!edit->Modified());
        QCOMPARE(edit->SelStart(), 3LL);
        QCOMPARE(styleOf(edit, "class"), int(QsciLexerJava::Keyword));

        // While a document has unsaved changes, its Undo history stays whole:
        // the colours wait for the next save.
        TRichEdit *other = open("notes.txt", "one\n");
        // Makes the text "two one\n", so the document is modified when Java is asked for. Moving
        // the text to another document would lose the Undo step, and undo() could not bring back
        // "one\n".
        other->ReplaceRange(0, 0, "two ");
        other->SetLanguageFor(path("Notes.java"));
        QCOMPARE(other->ShownLanguage(), Language::None);
        other->undo();
        QCOMPARE(QByteArray(other->Bytes().data(), qsizetype(other->Bytes().size())), QByteArray("one\n"));
    }

    void bigDocumentsAreColouredInViewAsTheLexerColoursThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("piece");
        // What carries a lexer's state over lines: comments, a line comment
        // continued by a backslash, tags and attributes over lines, scripts.
        QTest::newRow("java") << "Big.java"
                              << QByteArray("/* a comment\n   over lines, \"not a string\" */\n"
                                            "/** A doc comment\n * @param n a number\n" +
                                            QByteArray(" * int x = 1; \"not code\"\n").repeated(20) + " */\n"
                                            "class Item%1 { // a line comment \\\n"
                                            "  String s = \"a \\\"string\\\" %1\"; char c = 'x';\n"
                                            "  int n = 0x1F + %1; double d = 1.5e3; boolean b = true; }\n\n");
        // Here the long stretches are a script and a single div tag, whose attributes go on for 20
        // lines before the tag is closed.
        QTest::newRow("html") << "big.html"
                              << QByteArray("<p class=\"x\"\n   id='p%1'>text &amp; more</p>\n"
                                            "<!-- a comment\n over lines -->\n"
                                            "<script>\n/* js comment\n*/ var n = %1; // line\n" +
                                            QByteArray("var s = \"str\" + 0x1f;\n").repeated(20) + "</script>\n"
                                            "<style>\np { color: red; }\n</style>\n<div\n" +
                                            QByteArray("  title=\"a\" data-n='1'\n").repeated(20) + ">x</div>\n");
    }

    void bigDocumentsAreColouredInViewAsTheLexerColoursThem()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, piece);
        QByteArray bytes;
        // Goes at least 1 MiB beyond TViewColouring::from, so that the document counts as big. The
        // piece is copied first because replace() works in place, and the next round needs its %1
        // again.
        for (int i = 0; bytes.size() < TViewColouring::from + (1 << 20); ++i)
            bytes += QByteArray(piece).replace("%1", QByteArray::number(i));
        const Language language = kestova::languageForFileName(name.toStdString());
        TRichEdit *edit = open(name, bytes);
        QTRY_VERIFY(!edit->Loading());
        QCOMPARE(edit->ShownLanguage(), language);
        // A language is shown and yet there are no style bytes: the colours of a big document come
        // from the indicator that firstWrongColour reads.
        QVERIFY(!hasStyleBytes(edit));
        const long lines = static_cast<long>(edit->LineCount());
        // In view at once, near the top and (guessed first if the scan is
        // not there yet) at the end; once the scan is done, anywhere, lines
        // in every state the lexer carries over included.
        std::optional<WholeColours> wanted(std::in_place, edit, language);
        QCOMPARE(firstWrongColour(edit, 1, *wanted), QString());
        QCOMPARE(firstWrongColour(edit, lines, *wanted), QString());
        QTRY_VERIFY(!edit->ColouringPending());
        // The step is no multiple of a piece's length, so the views start at different places in
        // it. A Java piece has 29 lines and 2011 = 69 * 29 + 10, so each view starts 10 lines
        // further into the piece.
        for (long line = 1; line < lines; line += 2011)
            QCOMPARE(firstWrongColour(edit, line, *wanted), QString());
        // Setting colours must not count as an edit, nor change a byte.
        QVERIFY(!edit->Modified());
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), bytes);

        // An edit in view, one far above it, and both taken back: what
        // follows is coloured anew, at once in view and elsewhere once the
        // scan has passed.
        const long middle = lines / 2;
        // Here the line counts from 0, whereas firstWrongColour counts from 1; hence middle + 1
        // for the same line below.
        const long middleStart = edit->SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(middle));
        QCOMPARE(firstWrongColour(edit, middle + 1, *wanted), QString());
        // Opens a comment at the start of the line, which can change the colours of the lines
        // after it up to the next comment end. No wait follows, because text in view must be right
        // at once.
        edit->ReplaceRange(middleStart, middleStart, language == Language::Java ? "/*" : "<!--");
        wanted.emplace(edit, language);
        QCOMPARE(firstWrongColour(edit, middle + 1, *wanted), QString());
        edit->ReplaceRange(10, 10, language == Language::Java ? "\"" : "<p title='");
        wanted.emplace(edit, language);
        QTRY_VERIFY(!edit->ColouringPending());
        for (const long line : {middle + 1, 30L, lines})
            QCOMPARE(firstWrongColour(edit, line, *wanted), QString());
        // Takes back the two insertions, the latest first. The comparison with the loaded bytes
        // shows that colouring has put no steps of its own into the Undo history.
        edit->undo();
        edit->undo();
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), bytes);
        wanted.emplace(edit, language);
        QTRY_VERIFY(!edit->ColouringPending());
        for (const long line : {30L, middle + 1})
            QCOMPARE(firstWrongColour(edit, line, *wanted), QString());

        // Colours far from view go once many lines have been coloured, so
        // that they never add up to a style byte per character.
        const auto colouredAt = [edit](long line) {
            const long start = edit->SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            const long end = edit->SendScintilla(Base::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
            for (long p = start; p < end; ++p)
                if (edit->SendScintilla(Base::SCI_INDICATORVALUEAT,
                                        static_cast<unsigned long>(marks::viewColours), p) != 0)
                    return true;
            return false;
        };
        const long top = 30;
        QCOMPARE(firstWrongColour(edit, top, *wanted), QString());
        QVERIFY(colouredAt(top));
        form->ActiveEditor()->resize(600, 24000); // over a thousand lines a view
        // Shows about twenty places spread over the text, which at over a thousand lines a view
        // colours some twenty thousand lines, enough for the colours at the top to be dropped.
        // Showing the top again must bring them back.
        for (long line = lines / 20; line < lines; line += lines / 20)
            QCOMPARE(firstWrongColour(edit, line, *wanted), QString());
        QVERIFY(!colouredAt(top));
        QCOMPARE(firstWrongColour(edit, top, *wanted), QString());

        // Switched off, nothing is coloured; on again, the colours return.
        edit->SetHighlighting(false);
        QCOMPARE(edit->SendScintilla(Base::SCI_INDICATORVALUEAT, static_cast<unsigned long>(marks::viewColours),
                                     edit->SendScintilla(Base::SCI_GETCURRENTPOS)),
                 0L);
        edit->SetHighlighting(true);
        QTRY_VERIFY(!edit->ColouringPending());
        QCOMPARE(firstWrongColour(edit, middle + 1, *wanted), QString());
    }

    void bigFileLoadsOnAThreadAndNothingWritesItHalfLoaded()
    {
        // Big enough to be loaded on a thread; every line tells its number.
        QByteArray bytes;
        // 6 << 20 is 6 MiB. As the lines are numbered, a part lost, doubled or out of order would
        // show in the comparison with the loaded text.
        for (int i = 0; bytes.size() < (6 << 20); ++i)
            bytes += "    int field" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
        TRichEdit *edit = open("Big.java", bytes);
        TMDIChild *child = form->ActiveEditor();
        // These checks rely on open() returning before the text has arrived, so nothing that waits
        // may come before them.
        QVERIFY(edit->Loading());
        QVERIFY(edit->isReadOnly());
        QVERIFY(child->PanelText(1).startsWith(QStringLiteral("Loading ")));
        QTest::keyClicks(edit, "typed");
        QVERIFY(edit->Bytes().empty());
        // Save, Save As and Compile refuse, saying why; the file stays whole.
        prompts->files.push_back(path("Copy.java"));
        for (const char *command : {"FileSaveItem", "FileSaveAsItem", "CompileItem"})
            item(*form, command)->trigger();
        // One error from each of the three commands, all with the same text.
        QCOMPARE(prompts->errors, QStringList(3, path("Big.java") + QStringLiteral(" is still being loaded.")));
        QCOMPARE(form->Documents().size(), 1);
        QVERIFY(!QFile::exists(path("Copy.java")));

        QTRY_VERIFY(!edit->Loading());
        QVERIFY(prompts->messages.isEmpty());
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), bytes);
        QVERIFY(!edit->isReadOnly());
        QVERIFY(!edit->Modified());
        // The font every loaded document gets, as one loaded at once has it.
        const QFont loadedFont = open("small.txt", "small\n")->EditorFont();
        QCOMPARE(edit->EditorFont(), loadedFont);
        item(*form, "FileCloseItem")->trigger();
        QTRY_COMPARE(form->ActiveEditor(), child);
        QCOMPARE(edit->ShownLanguage(), Language::Java);
        QCOMPARE(child->PanelText(1), QString());
        edit->setFocus();
        // The caret is still at the start, so the saved file must be "x" followed by all the
        // loaded bytes. This also shows that saving is allowed again once loading is over.
        QTest::keyClicks(edit, "x");
        QVERIFY(edit->Modified());
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(path("Big.java")), "x" + bytes);
    }

    void aWindowClosesWhileItsFileLoads()
    {
        TRichEdit *edit = open("big.txt", QByteArray(8 << 20, 'a'));
        // Becomes null when the control is destroyed. That may happen some time after the close
        // command returns, so it is waited for below; the plain pointer must not be used after
        // that.
        QPointer<TRichEdit> alive(edit);
        QVERIFY(edit->Loading());
        item(*form, "FileCloseItem")->trigger();
        // A half-loaded document has no changes to save, so closing it asks nothing.
        QVERIFY(prompts->questions.isEmpty());
        QTRY_VERIFY(alive.isNull());
        QVERIFY(form->Documents().isEmpty());
        // Another window works meanwhile and afterwards.
        TRichEdit *other = open("small.txt", "small\n");
        QCOMPARE(QByteArray(other->Bytes().data(), qsizetype(other->Bytes().size())), QByteArray("small\n"));
        QVERIFY(prompts->messages.isEmpty());
    }

    // A key held with Ctrl, Alt or Meta is a command, never a letter typed:
    // one no command takes leaves the text alone, and Alt with a menu's
    // access letter opens that menu.
    void keysWithCommandModifiersTypeNothing()
    {
        TRichEdit *edit = open("Keys.java", "class Keys {}\n");
        // Keys and menu access letters depend on an active window, which a test run does not get
        // by itself on all platforms.
        QApplication::setActiveWindow(form.get());
        edit->setFocus();
        const std::pair<Qt::Key, Qt::KeyboardModifiers> commands[] = {
            {Qt::Key_Q, Qt::AltModifier},
            {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier},
            {Qt::Key_5, Qt::AltModifier},
            {Qt::Key_Q, Qt::MetaModifier},
            {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier},
        };
        for (const auto &[key, modifiers] : commands)
            QTest::keyClick(edit, key, modifiers);
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), QByteArray("class Keys {}\n"));
        QVERIFY(!edit->Modified());
        // The same key without a modifier does type, which shows that the keys above reached the
        // control and were not simply lost.
        QTest::keyClick(edit, Qt::Key_Q);
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), QByteArray("qclass Keys {}\n"));

        for (const char *name : {"Java1", "Run1"}) {
            QMenu *shown = menu(*form, name);
            // The title starts with the & that marks the access letter, so the letter is at index
            // 1. Qt's letter keys follow one another as the capitals do: 'R' - 'A' is 17, and
            // Key_A + 17 is Key_R.
            QTest::keyClick(edit, shown->title().at(1).toLatin1() - 'A' + Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY2(shown->isVisible(), name);
            // An open menu takes the keyboard, so it is hidden before the next Alt key is sent to
            // the control.
            shown->hide();
        }
        QCOMPARE(QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())), QByteArray("qclass Keys {}\n"));
    }

    void aFileThatCannotBeReadSaysSo()
    {
        // A directory with a .java name exists but cannot be read as a file, which makes opening
        // fail the same way for any user. The window still opens under that name, empty and
        // editable.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.java")));
        form->OpenEditor(path("folder.java"), true);
        QCOMPARE(prompts->messages, QStringList(QStringLiteral("Error opening:") + path("folder.java") +
                                                QStringLiteral("\nIt is a directory, not a regular file.")));
        QCOMPARE(form->ActiveEditor()->Caption(), path("folder.java"));
        QVERIFY(form->ActiveEditor()->RichEdit1->Bytes().empty());
        QVERIFY(!form->ActiveEditor()->RichEdit1->isReadOnly());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(RichEditTest)
#include "richedit_test.moc"
