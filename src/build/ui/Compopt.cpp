#include "build/ui/Compopt.h"

#include "base/ui/Pictures.h"
#include "base/ui/Prompts.h"
#include "files/ui/FileName.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Linux programs carry no extension, so both entries show every file.
constexpr std::string_view programFilter = "Programs|*|All files (*.*)|*.*";

// The setting each field keeps. The texts are paths and words of paths:
// their bytes are kept as a file name's are, so that each goes back to the
// file as it came, also where it is no UTF-8.
struct FieldSetting {
    QLineEdit *TCompileOptForm::*field;
    kestova::Setting setting;
};
constexpr FieldSetting fieldSettings[] = {
    {&TCompileOptForm::JavaPath, kestova::Setting::CompilerPath},
    {&TCompileOptForm::DirectoryPath, kestova::Setting::DirectoryPath},
    {&TCompileOptForm::ClassPath, kestova::Setting::ClassPath},
    {&TCompileOptForm::BrowserPath, kestova::Setting::Browser},
    {&TCompileOptForm::Interpreter, kestova::Setting::Interpreter},
};

} // namespace

TCompileOptForm::TCompileOptForm(Prompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("CompileOptForm"));
    setWindowTitle(QStringLiteral("Java Compiler Options"));
    setSizeGripEnabled(true);

    auto *rows = new QGridLayout;
    JavaPath = addRow(*rows, 0, QStringLiteral("Compiler Path"), QStringLiteral("JavaPath"), true);
    DirectoryPath = addRow(*rows, 1, QStringLiteral("Directory Path"), QStringLiteral("DirectoryPath"), true);
    ClassPath = addRow(*rows, 2, QStringLiteral("Class Path"), QStringLiteral("ClassPath"), true);
    BrowserPath = addRow(*rows, 3, QStringLiteral("Browser"), QStringLiteral("BrowserPath"), false);
    Interpreter = addRow(*rows, 4, QStringLiteral("Interpreter"), QStringLiteral("Interpreter"), false);

    // Created in switch order; "deprecation" is shown at the top of the right
    // column all the same.
    GroupBox1 = new QGroupBox(QStringLiteral("Java Compiler Options"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    const int rowOf[] = {0, 1, 2, 3, 1, 2, 3, 0};
    const int columnOf[] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (std::size_t i = 0; i < kestova::switchCaptions.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(kestova::switchCaptions[i].data(),
                                                    static_cast<qsizetype>(kestova::switchCaptions[i].size())),
                                  GroupBox1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(box, rowOf[i], columnOf[i]);
        m_boxes.append(box);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TCompileOptForm::accept);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(cancel, &QPushButton::clicked, this, &TCompileOptForm::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
}

QLineEdit *TCompileOptForm::addRow(QGridLayout &rows, int row, const QString &label, const QString &name,
                                   bool directory)
{
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("Label%1").arg(row + 1));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setAccessibleName(label);
    // Values of any length, as the settings file holds them (the default
    // would cut one at 32,767 characters, and the settings written at Exit with it).
    field->setMaxLength(std::numeric_limits<int>::max());
    caption->setBuddy(field);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SpeedButton%1").arg(row + 1));
    browse->setIcon(pictureIcon(QStringLiteral("foldertree")));
    browse->setFocusPolicy(Qt::NoFocus);
    browse->setAccessibleName(QStringLiteral("Browse for ") + label);
    connect(browse, &QToolButton::clicked, this, [this, field, directory] {
        directory ? pickDirectory(field) : pickProgram(field);
    });
    rows.addWidget(caption, row, 0);
    rows.addWidget(field, row, 1);
    rows.addWidget(browse, row, 2);
    return field;
}

void TCompileOptForm::pickDirectory(QLineEdit *field)
{
    if (const auto dir = m_prompts.directory())
        field->setText(*dir);
}

void TCompileOptForm::pickProgram(QLineEdit *field)
{
    if (const auto file = m_prompts.openFile(Prompts::Picker::Program, fileDialogFilter(programFilter), field->text()))
        field->setText(*file);
}

std::vector<kestova::SwitchBox> TCompileOptForm::Switches() const
{
    // The switch words come from the table, never from the boxes' texts: a
    // desktop may add accelerator marks to those.
    std::vector<kestova::SwitchBox> boxes = kestova::makeSwitchBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i].checked = m_boxes[static_cast<qsizetype>(i)]->isChecked();
    return boxes;
}

void TCompileOptForm::SetSwitches(const std::vector<kestova::SwitchBox> &boxes)
{
    for (std::size_t i = 0; i < boxes.size() && i < static_cast<std::size_t>(m_boxes.size()); ++i)
        m_boxes[static_cast<qsizetype>(i)]->setChecked(boxes[i].checked);
}

void TCompileOptForm::Load(const kestova::SettingValues &values)
{
    for (const auto &[field, setting] : fieldSettings)
        (this->*field)->setText(qFileName(values.text(setting)));
    auto boxes = Switches();
    kestova::ApplyOptionsText(values.text(kestova::Setting::CompilerOptions), boxes);
    SetSwitches(boxes);
}

void TCompileOptForm::Store(kestova::SettingValues &values) const
{
    for (const auto &[field, setting] : fieldSettings)
        values.set(setting, fileNameBytes((this->*field)->text()));
    values.set(kestova::Setting::CompilerOptions, kestova::OptionsText(Switches()));
}

std::string TCompileOptForm::Text(kestova::Setting setting) const
{
    for (const auto &[field, kept] : fieldSettings)
        if (kept == setting)
            return fileNameBytes((this->*field)->text());
    return {};
}

void TCompileOptForm::accept()
{
    if (const auto problem = kestova::compilerPathProblem(JavaPath->text().toStdString())) {
        m_prompts.message(QString::fromStdString(*problem));
        return;
    }
    QDialog::accept();
}
