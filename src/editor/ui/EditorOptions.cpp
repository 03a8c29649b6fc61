/*
 * Builds the dialog for the editor's settings and carries their values between its widgets and a
 * SettingValues. The constructor creates all the widgets, the JUnit group last, so that Load can
 * fill them and Store can read them back. OK and Cancel only end the dialog; what was entered
 * reaches the settings when Store is called. The JUnit jar's path travels beside the other values
 * in both directions, straight from and to its own setting.
 */
#include "editor/ui/EditorOptions.h"

#include "base/ui/Prompts.h"
#include "files/ui/FileName.h"
#include "unittests/junitrun.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

TEditorOptionsForm::TEditorOptionsForm(Prompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("EditorOptionsForm"));
    setWindowTitle(QStringLiteral("Editor Options"));

    // The & in a caption marks its Alt key and is no part of the spoken name, so the accessible
    // name goes without it: "Syntax &highlighting" becomes "Syntax highlighting".
    const auto box = [this](const QString &caption, const QString &name) {
        auto *check = new QCheckBox(caption, this);
        check->setObjectName(name);
        check->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        return check;
    };
    HighlightingBox = box(QStringLiteral("Syntax &highlighting"), QStringLiteral("HighlightingBox"));
    LineNumbersBox = box(QStringLiteral("&Line numbers"), QStringLiteral("LineNumbersBox"));
    IndentTabsBox = box(QStringLiteral("&Indent with tabs"), QStringLiteral("IndentTabsBox"));
    ReopenFilesBox = box(QStringLiteral("&Reopen files at start"), QStringLiteral("ReopenFilesBox"));
    VerdictBoxBox = box(QStringLiteral("Tell the compile's &verdict in a box"), QStringLiteral("VerdictBoxBox"));
    MoreSwitchesEdit = new QLineEdit(this);
    MoreSwitchesEdit->setObjectName(QStringLiteral("MoreSwitchesEdit"));
    MoreSwitchesEdit->setMaxLength(std::numeric_limits<int>::max()); // never cut what the settings hold
    MoreSwitchesEdit->setAccessibleName(QStringLiteral("More switches"));
    MoreSwitchesEdit->setAccessibleDescription(
        QStringLiteral("Words javac gets after the Java options' switches, quoted as in a shell"));
    MoreSwitchesEdit->setPlaceholderText(QStringLiteral("-Xlint:all -Xmaxerrs 500"));
    CheckWhileTypingBox = box(QStringLiteral("Check &Java while typing"), QStringLiteral("CheckWhileTypingBox"));
    TabWidthEdit = new QSpinBox(this);
    TabWidthEdit->setObjectName(QStringLiteral("TabWidthEdit"));
    TabWidthEdit->setAccessibleName(QStringLiteral("Tab width"));
    // The spin box moves a value outside this range to the nearest end: a tab width of 0 would
    // show as 1 after Load, and Store would then hand back 1.
    TabWidthEdit->setRange(1, kestova::EditorSettings::maxTabWidth);

    auto *form = new QFormLayout;
    form->addRow(HighlightingBox);
    form->addRow(LineNumbersBox);
    form->addRow(QStringLiteral("&Tab width:"), TabWidthEdit);
    form->addRow(IndentTabsBox);
    form->addRow(ReopenFilesBox);
    form->addRow(VerdictBoxBox);
    auto *compiler = new QGroupBox(QStringLiteral("Compiler"), this);
    compiler->setObjectName(QStringLiteral("CompilerGroup"));
    compiler->setAccessibleName(QStringLiteral("Compiler"));
    auto *compilerForm = new QFormLayout(compiler);
    // The form layout makes the field a child of the group box, though it was created as the
    // dialog's, and ties the label to it, so that Alt+M puts the focus there.
    compilerForm->addRow(QStringLiteral("&More switches:"), MoreSwitchesEdit);
    SaveBeforeCompileBox = box(QStringLiteral("Save all files before compiling"), QStringLiteral("SaveBeforeCompileBox"));
    ResidentCompilerBox = box(QStringLiteral("&Keep the compiler running"), QStringLiteral("ResidentCompilerBox"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEditorOptionsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEditorOptionsForm::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(compiler);
    layout->addWidget(SaveBeforeCompileBox);
    layout->addWidget(ResidentCompilerBox);
    layout->addWidget(CheckWhileTypingBox);
    layout->addWidget(buttons);
    // Has to follow the adding of the button row: the group finds its place by counting back from
    // the end of the finished layout.
    createTestsGroup();
}

void TEditorOptionsForm::createTestsGroup()
{
    auto *tests = new QGroupBox(QStringLiteral("Tests"), this);
    tests->setObjectName(QStringLiteral("TestsGroup"));
    tests->setAccessibleName(QStringLiteral("Tests"));
    JUnitJarEdit = new QLineEdit(tests);
    JUnitJarEdit->setObjectName(QStringLiteral("JUnitJarEdit"));
    // A line edit holds 32767 characters unless told otherwise and cuts longer text silently;
    // Store would then write the shortened path back.
    JUnitJarEdit->setMaxLength(std::numeric_limits<int>::max());
    JUnitJarEdit->setAccessibleName(QStringLiteral("JUnit jar"));
    JUnitJarEdit->setAccessibleDescription(QStringLiteral("The JUnit console launcher; empty for the junit5 package's"));
    // The length is passed along, so the conversion doesn't depend on a NUL after the constant's
    // last character.
    JUnitJarEdit->setPlaceholderText(QString::fromUtf8(kestova::defaultJUnitJar.data(),
                                                       static_cast<qsizetype>(kestova::defaultJUnitJar.size())));
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), tests);
    browse->setObjectName(QStringLiteral("JUnitJarBrowseBtn"));
    browse->setAccessibleName(QStringLiteral("Browse for the JUnit jar"));
    // Push buttons in a dialog are auto-default, so Enter could open the file picker; with this
    // off, Enter stays with OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TEditorOptionsForm::pickJUnitJar);
    auto *row = new QHBoxLayout;
    row->addWidget(JUnitJarEdit, 1);
    row->addWidget(browse);
    auto *testsForm = new QFormLayout(tests);
    testsForm->addRow(QStringLiteral("&JUnit jar:"), row);
    // Above the OK and Cancel row.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The constructor's layout has six items at this point, the buttons being the last, at index
    // 5. Inserting at 6 - 1 = 5 puts the group there and moves the buttons down to 6. The cast
    // relies on the constructor having set a QVBoxLayout.
    layout->insertWidget(layout->count() - 1, tests);
}

void TEditorOptionsForm::pickJUnitJar()
{
    // The picker starts from the jar in effect: the one typed, or the default shown as placeholder
    // while the field is empty. When no file comes back, the field keeps its text.
    const QString start = JUnitJarEdit->text().isEmpty() ? JUnitJarEdit->placeholderText() : JUnitJarEdit->text();
    if (const auto jar = m_prompts.openFile(Prompts::Picker::Program,
                                            fileDialogFilter("Java archives (*.jar)|*.jar|All files (*.*)|*.*"), start))
        JUnitJarEdit->setText(*jar);
}

// Overwrites whatever the widgets held. A setting added here needs its counterpart in Store, or
// the user's choice is lost on the way back.
void TEditorOptionsForm::Load(const kestova::SettingValues &values)
{
    const kestova::EditorSettings settings = kestova::editorSettingsFrom(values);
    HighlightingBox->setChecked(settings.highlighting);
    LineNumbersBox->setChecked(settings.lineNumbers);
    TabWidthEdit->setValue(settings.tabWidth);
    IndentTabsBox->setChecked(settings.indentWithTabs);
    ReopenFilesBox->setChecked(settings.reopenFiles);
    VerdictBoxBox->setChecked(settings.verdictBox);
    MoreSwitchesEdit->setText(QString::fromStdString(settings.moreSwitches));
    SaveBeforeCompileBox->setChecked(settings.saveBeforeCompile);
    JUnitJarEdit->setText(qFileName(values.text(kestova::Setting::JUnitJar)));
    ResidentCompilerBox->setChecked(settings.residentCompiler);
    CheckWhileTypingBox->setChecked(settings.checkWhileTyping);
}

void TEditorOptionsForm::Store(kestova::SettingValues &values) const
{
    // Starts from the defaults, not from what `values` holds, so a field not assigned below would
    // be passed on with its default instead of its present value.
    kestova::EditorSettings settings;
    settings.highlighting = HighlightingBox->isChecked();
    settings.lineNumbers = LineNumbersBox->isChecked();
    settings.tabWidth = TabWidthEdit->value();
    settings.indentWithTabs = IndentTabsBox->isChecked();
    settings.reopenFiles = ReopenFilesBox->isChecked();
    settings.verdictBox = VerdictBoxBox->isChecked();
    settings.moreSwitches = MoreSwitchesEdit->text().toStdString();
    settings.saveBeforeCompile = SaveBeforeCompileBox->isChecked();
    settings.residentCompiler = ResidentCompilerBox->isChecked();
    settings.checkWhileTyping = CheckWhileTypingBox->isChecked();
    kestova::storeEditorSettings(values, settings);
    // The path uses the counterpart of Load's qFileName, not toStdString as the switches do. The
    // placeholder is not part of text(), so a field left empty stores an empty name, not the
    // default jar's path.
    values.set(kestova::Setting::JUnitJar, fileNameBytes(JUnitJarEdit->text()));
}
