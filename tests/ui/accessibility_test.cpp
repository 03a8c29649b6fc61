// What a screen reader finds in each window, with assistive technology
// switched on as when one listens: every control a user can act on carries
// a name, the tool bar's buttons their words, the text controls their
// window's caption.
#include "About.h"
#include "Childwin.h"
#include "Compopt.h"
#include "FindReplace.h"
#include "Main.h"
#include "RichEdit.h"
#include "compunit.h"
#include "runout.h"
#include "uitest.h"

#include <QAccessible>
#include <QDir>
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
        QAccessible::setActive(true);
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

        // The text controls go by their window's caption, as it changes.
        const auto nameOf = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(nameOf(editor->RichEdit1), editor->Caption());
        editor->SetCaption(QStringLiteral("/tmp/Renamed.java"));
        QCOMPARE(nameOf(editor->RichEdit1), QStringLiteral("/tmp/Renamed.java"));
        QCOMPARE(nameOf(output->RichEdit1), output->Caption());
        QCOMPARE(nameOf(run->RichEdit1), QStringLiteral("Running Cat ..."));
        QCOMPARE(nameOf(run->InputEdit), QStringLiteral("Input"));
        QCOMPARE(nameOf(run->EndInputBtn), QStringLiteral("End Input"));
        run->EndInputBtn->click();
        QTRY_COMPARE(nameOf(run->RichEdit1), QStringLiteral("Cat exited with code 0"));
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
