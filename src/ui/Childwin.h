#pragma once
#include "DocumentWindow.h"

#include <QPointer>

class Prompts;
class TCompOutForm;
class TRunOutForm;

// An editor window: one document, named by its caption.
class TMDIChild : public TDocumentWindow {
    Q_OBJECT
public:
    TMDIChild(Prompts &prompts, QWidget *parent = nullptr);
    ~TMDIChild() override;

    // The output window of this document's latest compile; clears itself
    // when that window goes.
    QPointer<TCompOutForm> OutputForm;
    // The output window of this document's latest run; clears itself when
    // that window goes.
    QPointer<TRunOutForm> RunForm;

    // A compile of this document has started with `output` as its window.
    void CompileStarted(TCompOutForm *output);

    // Throws, saying why, while the file is still being loaded: nothing may
    // write or compile a half-loaded document.
    void RefuseWhileLoading() const;

    // Writes the text to the file the caption names and clears the modified flag.
    void Save();
    void SaveAs(const QString &fileName);

    bool CloseQuery() override;

private:
    Prompts &m_prompts;
    // The output windows of its compiles, the overlapping ones too: it must
    // not close while any of them runs.
    QList<QPointer<TCompOutForm>> m_compiles;
};
