#pragma once
#include "editor/editorsettings.h"
#include "settings/settings.h"

#include <QDialog>

class Prompts;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// The editor's own choices: highlighting, line numbers, tab width, whether
// new indentation uses tabs, reopening files at start, the compile's verdict
// in a box, the compiler's further switches, the JUnit launcher's jar,
// keeping the compiler running, and checking Java while typing.
class TEditorOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorOptionsForm(Prompts &prompts, QWidget *parent = nullptr);

    // The boxes as `values` hold the editor's settings, and back.
    void Load(const kestova::SettingValues &values);
    void Store(kestova::SettingValues &values) const;

    QCheckBox *HighlightingBox;
    QCheckBox *LineNumbersBox;
    QSpinBox *TabWidthEdit;
    QCheckBox *IndentTabsBox;
    QCheckBox *ReopenFilesBox;
    QCheckBox *VerdictBoxBox;
    QLineEdit *MoreSwitchesEdit;
    QCheckBox *SaveBeforeCompileBox;
    QLineEdit *JUnitJarEdit; // empty: the junit5 package's jar
    QCheckBox *ResidentCompilerBox;
    QCheckBox *CheckWhileTypingBox;

private:
    void createTestsGroup();
    void pickJUnitJar();

    Prompts &m_prompts;
};
