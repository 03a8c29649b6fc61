#include "editor/ui/EditorOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

TEditorOptionsForm::TEditorOptionsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditorOptionsForm"));
    setWindowTitle(QStringLiteral("Editor Options"));

    const auto box = [this](const QString &caption, const QString &name) {
        auto *check = new QCheckBox(caption, this);
        check->setObjectName(name);
        check->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        return check;
    };
    HighlightingBox = box(QStringLiteral("Syntax &highlighting"), QStringLiteral("HighlightingBox"));
    LineNumbersBox = box(QStringLiteral("&Line numbers"), QStringLiteral("LineNumbersBox"));
    IndentTabsBox = box(QStringLiteral("&Indent with tabs"), QStringLiteral("IndentTabsBox"));
    TabWidthEdit = new QSpinBox(this);
    TabWidthEdit->setObjectName(QStringLiteral("TabWidthEdit"));
    TabWidthEdit->setAccessibleName(QStringLiteral("Tab width"));
    TabWidthEdit->setRange(1, kestova::EditorSettings::maxTabWidth);

    auto *form = new QFormLayout;
    form->addRow(HighlightingBox);
    form->addRow(LineNumbersBox);
    form->addRow(QStringLiteral("&Tab width:"), TabWidthEdit);
    form->addRow(IndentTabsBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEditorOptionsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEditorOptionsForm::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TEditorOptionsForm::SetSettings(const kestova::EditorSettings &settings)
{
    HighlightingBox->setChecked(settings.highlighting);
    LineNumbersBox->setChecked(settings.lineNumbers);
    TabWidthEdit->setValue(settings.tabWidth);
    IndentTabsBox->setChecked(settings.indentWithTabs);
}

kestova::EditorSettings TEditorOptionsForm::Settings() const
{
    return {HighlightingBox->isChecked(), LineNumbersBox->isChecked(), TabWidthEdit->value(),
            IndentTabsBox->isChecked()};
}
