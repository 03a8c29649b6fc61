// What a screen reader finds in each window, with assistive technology
// switched on as when one listens: every control a user can act on carries
// a name, the tool bar's buttons their words, the text controls their
// window's caption; what is typed and where the caret goes is announced.
#include "app/ui/About.h"
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "search/ui/FindReplace.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "editor/textprobe.h"
#include "build/ui/compunit.h"
#include "output/ui/OutputView.h"
#include "run/ui/RunOutForm.h"
#include "uitest.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

bool actionable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *node)
{
    QObject *object = node->object();
    return QStringLiteral("%1 (role %2, object %3)")
        .arg(node->text(QAccessible::Name))
        .arg(int(node->role()))
        .arg(object ? object->objectName() + QLatin1Char(' ') + object->metaObject()->className()
                    : QStringLiteral("none"));
}

// Every entry of the tree, walked as an assistive technology walks it, menus
// and their items included.
QList<QAccessibleInterface *> reachable(QAccessibleInterface *node, int depth = 0)
{
    QList<QAccessibleInterface *> nodes;
    if (!node || depth > 40)
        return nodes;
    nodes << node;
    for (int i = 0; i < node->childCount(); ++i)
        nodes += reachable(node->child(i), depth + 1);
    return nodes;
}

// The entries a user can act on whose names say nothing: empty, or with the
// "&" of a mnemonic still in them.
QStringList unnamedControls(QWidget &window)
{
    QStringList unnamed;
    for (QAccessibleInterface *node : reachable(QAccessible::queryAccessibleInterface(&window))) {
        const QString name = node->text(QAccessible::Name);
        if (actionable(node->role()) && (name.trimmed().isEmpty() || name.contains(QLatin1Char('&'))))
            unnamed << describe(node);
    }
    return unnamed;
}

// What a screen reader's bridge does as it starts or stops listening. On
// this platform QAccessible::setActive alone leaves accessibility off, so
// the controls would never be asked for the interfaces a reader gets.
void listen(bool on)
{
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(on);
    QCOMPARE(QAccessible::isActive(), on);
}

// The announcements a reader hears, as its bridge reads them.
struct Heard {
    QObject *object;
    QAccessible::Event type;
    QString inserted;
    int position; // where the text went in, or the caret's offset as the event says
    int caret;    // the caret's offset as the control's interface tells it
};
QList<Heard> heard;

void hear(QAccessibleEvent *event)
{
    Heard h{event->object(), event->type(), {}, -1, -1};
    if (event->type() == QAccessible::TextInserted) {
        const auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        h.inserted = insert->textInserted();
        h.position = insert->changePosition();
    } else if (event->type() == QAccessible::TextCaretMoved) {
        h.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        QAccessibleInterface *control = event->accessibleInterface();
        if (control && control->textInterface())
            h.caret = control->textInterface()->cursorPosition();
    }
    heard << h;
}

long modEventMask(const TRichEdit &edit)
{
    return edit.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;

private slots:
    void initTestCase()
    {
        // Before any control is asked for its interface: they are kept.
        listen(true);
        dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        writeAll(dir->filePath(QStringLiteral("TOLVANE.INI")), ""); // not a first start
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{QStringLiteral("kestova")});
        form->show();
    }
    void cleanupTestCase()
    {
        for (auto *d : form->Documents())
            d->RichEdit1->SetModified(false);
        form.reset();
    }

    void mainWindowWithAnEditorAndAnOutputWindow()
    {
        item(*form, QStringLiteral("FileNewItem"))->trigger();
        TMDIChild *editor = form->ActiveEditor();
        QVERIFY(editor);
        TCompOutForm *output = TCompOutForm::Start(*prompts, editor, {"/bin/echo", "printed"});
        output->SourceName = QStringLiteral("NONAME1");
        output->SetCaption(QStringLiteral("Compiling NONAME1 ..."));
        form->findChild<QMdiArea *>()->addSubWindow(output);
        output->show();
        QTRY_COMPARE(prompts->messages.size(), 1); // its verdict: the window stays
        // A run's window, its input field and button included.
        kestova::RunPlan plan;
        plan.argv = {"/bin/cat"};
        plan.className = "Cat";
        TRunOutForm *run = TRunOutForm::Start(*prompts, editor, plan);
        form->findChild<QMdiArea *>()->addSubWindow(run);
        run->show();

        const QStringList unnamed = unnamedControls(*form);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));

        // Every command of the menus can be reached by its caption.
        QStringList menuItems;
        for (QAccessibleInterface *node : reachable(QAccessible::queryAccessibleInterface(form.get())))
            if (node->role() == QAccessible::MenuItem)
                menuItems << node->text(QAccessible::Name);
        for (const char *command : {"FileNewItem", "FileSaveAsItem", "CompileItem", "JavaOptions1", "InterpreterItem",
                                    "RunInOutputWindowItem", "StopItem", "WindowMinimizeItem", "HelpAboutItem"}) {
            const QString caption = item(*form, QLatin1String(command))->text().remove(QLatin1Char('&'));
            QVERIFY2(menuItems.contains(caption), command);
        }
        // The menus go by their captions, without the access keys' marks,
        // which the visible titles underline.
        for (const char *caption : {"File", "Edit", "Java", "Run", "Window", "Help"})
            QVERIFY2(menuItems.contains(QLatin1String(caption)), caption);
        for (const auto &[name, key] : {std::pair("Java1", Qt::Key_J), std::pair("Run1", Qt::Key_R)})
            QCOMPARE(QKeySequence::mnemonic(menu(*form, QLatin1String(name))->title()), QKeySequence(Qt::ALT | key));

        // The text controls go by their window's caption, as it changes.
        const auto nameOf = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(nameOf(editor->RichEdit1), editor->Caption());
        editor->SetCaption(QStringLiteral("/tmp/Renamed.java"));
        QCOMPARE(nameOf(editor->RichEdit1), QStringLiteral("/tmp/Renamed.java"));
        QCOMPARE(nameOf(output->RichEdit1), output->Caption());
        QCOMPARE(nameOf(run->OutputView1), QStringLiteral("Running Cat ..."));
        QCOMPARE(nameOf(run->InputEdit), QStringLiteral("Input"));
        QCOMPARE(nameOf(run->EndInputBtn), QStringLiteral("End Input"));
        run->EndInputBtn->click();
        QTRY_COMPARE(nameOf(run->OutputView1), QStringLiteral("Cat exited with code 0"));
    }

    void toolBarButtonsGoByTheirWords()
    {
        QStringList words, descriptions;
        for (QToolButton *button :
             form->findChild<QWidget *>(QStringLiteral("SpeedPanel"))->findChildren<QToolButton *>()) {
            words << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            descriptions << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
        }
        QCOMPARE(words, (QStringList{"New", "Open", "Save", "Cut", "Copy", "Paste", "Search", "Replace", "Browser",
                                     "Interpreter", "Compile", "Exit", "Run"}));
        // Each also says what it does, in its menu item's words where it has them.
        QCOMPARE(descriptions.first(), QStringLiteral("Create a new file"));
        QCOMPARE(descriptions.at(11), QStringLiteral("Exit the application"));
        QCOMPARE(descriptions.last(), QStringLiteral("Run the class in an output window"));
    }

    void typingIsAnnouncedWithTheCaretsTrueOffsets_data()
    {
        QTest::addColumn<bool>("readerStartedLater");
        QTest::newRow("reader listening from the start") << false;
        QTest::newRow("reader started after the window") << true;
    }
    void typingIsAnnouncedWithTheCaretsTrueOffsets()
    {
        QFETCH(bool, readerStartedLater);
        if (readerStartedLater)
            listen(false);
        item(*form, QStringLiteral("FileNewItem"))->trigger();
        TRichEdit *edit = form->ActiveEditor()->RichEdit1;
        QVERIFY(QAccessible::queryAccessibleInterface(edit)); // the tree was walked
        if (readerStartedLater)
            listen(true);
        QVERIFY2(QAccessible::queryAccessibleInterface(edit)->textInterface(), "a reader must reach the text");

        heard.clear();
        QAccessible::installUpdateHandler(hear);
        const auto caretsHeard = [&] {
            QList<int> carets;
            for (const Heard &h : heard)
                if (h.object == edit && h.type == QAccessible::TextCaretMoved)
                    carets << h.position;
            return carets;
        };
        for (int typed = 1; typed <= 3; ++typed) {
            QTest::keyClick(edit, char('a' + typed - 1));
            // The caret is announced as the view catches up, as between a user's keys.
            QTRY_VERIFY(caretsHeard().contains(typed));
        }
        QAccessible::installUpdateHandler(nullptr);

        QStringList inserted;
        QList<int> insertedAt, carets, caretsTold;
        for (const Heard &h : heard) {
            if (h.object != edit)
                continue;
            if (h.type == QAccessible::TextInserted) {
                inserted << h.inserted;
                insertedAt << h.position;
            } else if (h.type == QAccessible::TextCaretMoved) {
                carets << h.position;
                caretsTold << h.caret;
            }
        }
        QCOMPARE(carets, (QList<int>{1, 2, 3}));
        QCOMPARE(caretsTold, (QList<int>{1, 2, 3}));
        QCOMPARE(inserted, (QStringList{"a", "b", "c"}));
        QCOMPARE(insertedAt, (QList<int>{0, 1, 2}));
        form->ActiveEditor()->RichEdit1->SetModified(false);
        form->ActiveEditor()->close();
    }

    // A run's output view reads as read-only text: what arrives is announced,
    // and offsets count UTF-16 units, as a reader counts, whatever the bytes.
    void runOutputReadsAsText()
    {
        TOutputView view;
        view.setAccessibleName(QStringLiteral("Running P ..."));
        view.show();
        heard.clear();
        QAccessible::installUpdateHandler(hear);
        view.Append("ab\n");
        view.Append("\xc3\xa9\xf0\x9f\x98\x80x\n", true); // é, an emoji, x
        view.GoToPlace(2, 3);                                  // before the x
        QAccessible::installUpdateHandler(nullptr);

        QStringList inserted;
        QList<int> insertedAt, carets;
        for (const Heard &h : heard) {
            if (h.type == QAccessible::TextInserted) {
                inserted << h.inserted;
                insertedAt << h.position;
            } else if (h.type == QAccessible::TextCaretMoved) {
                carets << h.caret;
            }
        }
        QCOMPARE(inserted, (QStringList{"ab\n", QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80x\n")}));
        QCOMPARE(insertedAt, (QList<int>{0, 3}));
        QCOMPARE(carets.last(), 6);

        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&view);
        QCOMPARE(reader->role(), QAccessible::EditableText);
        QVERIFY(reader->state().readOnly);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Running P ..."));
        QAccessibleTextInterface *text = reader->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 8);
        QCOMPARE(text->text(3, 7), QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80x"));
        QCOMPARE(text->cursorPosition(), 6);
        text->setSelection(0, 1, 4);
        QCOMPARE(QByteArray(view.SelectedBytes().data(), qsizetype(view.SelectedBytes().size())),
                 QByteArray("b\n\xc3\xa9"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 4));
    }

    // Text put in through the reader's interface, as an on-screen keyboard
    // or dictation puts it, meets the rule typed text meets: a Latin-1
    // document never takes a character it cannot hold, so none can reach the
    // file as "?"; the refusal is told as typing's is.
    void textPutInByAReaderFitsTheDocument()
    {
        const QString file = dir->filePath(QStringLiteral("Cafe.java"));
        writeAll(file, "caf\xe9\n"); // not UTF-8: shown as Latin-1
        form->OpenEditor(file, true);
        TMDIChild *editor = form->ActiveEditor();
        TRichEdit *edit = editor->RichEdit1;
        QCOMPARE(edit->Encoding(), kestova::SourceEncoding::Latin1);
        const auto bytes = [edit] { return QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size())); };
        QAccessibleEditableTextInterface *editable = QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
        QVERIFY(editable);

        const int beeps = prompts->beeps;
        editable->insertText(0, QString::fromUtf8("\xe2\x82\xac ")); // the euro sign
        QVERIFY(!editor->InputNote->text().isEmpty());
        editable->replaceText(0, 3, QString::fromUtf8("t\xc5\x8d")); // o with a macron
        QCOMPARE(bytes(), QByteArray("caf\xe9\n"));
        QVERIFY(!edit->Modified());
        QCOMPARE(prompts->beeps, beeps + 2);

        // What it can hold goes in, byte for byte.
        editable->insertText(0, QString::fromUtf8("\xc3\xa0 ")); // a with a grave accent
        editable->replaceText(2, 5, QStringLiteral("tea"));
        QCOMPARE(bytes(), QByteArray("\xe0 tea\xe9\n"));
        QVERIFY(editor->InputNote->text().isEmpty());
        item(*form, QStringLiteral("FileSaveItem"))->trigger();
        QCOMPARE(readAll(file), QByteArray("\xe0 tea\xe9\n"));
        editor->close();
    }

    // The notices a reader needs cost time at every keystroke in a big
    // file, so the control takes them only while a reader listens.
    void textControlsTakeChangeNoticesOnlyWhileAReaderListens()
    {
        listen(false);
        TRichEdit before;
        QCOMPARE(modEventMask(before), 0L);
        listen(true);
        TRichEdit during;
        QVERIFY(modEventMask(before) != 0);
        QVERIFY(modEventMask(during) != 0);
        listen(false);
        QCOMPARE(modEventMask(before), 0L);
        QCOMPARE(modEventMask(during), 0L);
        listen(true);
    }

    void dialogs()
    {
        QStringList unnamed;
        for (QWidget *dialog : std::initializer_list<QWidget *>{form->findChild<TCompileOptForm *>(), form->findChild<QDialog *>("FindDialog1"),
                                                                form->findChild<QDialog *>("ReplaceDialog1"), form->findChild<TAboutBox *>()}) {
            dialog->show();
            for (const QString &control : unnamedControls(*dialog))
                unnamed << dialog->objectName() + QStringLiteral(": ") + control;
            dialog->hide();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
