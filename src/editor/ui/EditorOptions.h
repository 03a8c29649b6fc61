#pragma once
#include "editor/editorsettings.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The editor's own choices: highlighting, line numbers, tab width and
// whether new indentation uses tabs.
class TEditorOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorOptionsForm(QWidget *parent = nullptr);

    void SetSettings(const kestova::EditorSettings &settings);
    kestova::EditorSettings Settings() const;

    QCheckBox *HighlightingBox;
    QCheckBox *LineNumbersBox;
    QSpinBox *TabWidthEdit;
    QCheckBox *IndentTabsBox;
};
