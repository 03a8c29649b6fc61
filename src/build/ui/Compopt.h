#pragma once
#include "build/switches.h"
#include "settings/settings.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QGridLayout;
class QLineEdit;
class QToolButton;
class Prompts;

// The Java options: where the tools are, and the compiler switches. While the
// program runs it is the only store of these settings; closing only hides it,
// so whatever was typed stays, also after Cancel.
class TCompileOptForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompileOptForm(Prompts &prompts, QWidget *parent = nullptr);

    QLineEdit *JavaPath;
    QLineEdit *DirectoryPath;
    QLineEdit *ClassPath;
    QLineEdit *BrowserPath;
    QLineEdit *Interpreter;
    QGroupBox *GroupBox1;

    // The switch boxes in the group box's child order, which is the switch order.
    std::vector<kestova::SwitchBox> Switches() const;
    void SetSwitches(const std::vector<kestova::SwitchBox> &boxes);

    // The fields and the switch boxes as `values` hold them; a switch text
    // ticks the switches it names and unticks nothing.
    void Load(const kestova::SettingValues &values);
    // The fields and the switch boxes into `values`.
    void Store(kestova::SettingValues &values) const;
    // What the field of a path setting (CompilerPath, DirectoryPath,
    // ClassPath, Browser, Interpreter) holds now.
    std::string Text(kestova::Setting setting) const;

    // OK is refused while the compiler path leads nowhere.
    void accept() override;

private:
    // A labelled field with its browse button, as row `row` of `rows`; its
    // label and button are numbered from 1.
    QLineEdit *addRow(QGridLayout &rows, int row, const QString &label, const QString &name, bool directory);
    void pickDirectory(QLineEdit *field);
    void pickProgram(QLineEdit *field);

    Prompts &m_prompts;
    QList<QCheckBox *> m_boxes;
};
