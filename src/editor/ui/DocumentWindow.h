#pragma once
#include <QMdiSubWindow>

class IDocumentText;
class Prompts;
class QLabel;
class QStatusBar;
class TRichEdit;

// What editor and output windows share: an MDI child with a text control
// over a three-panel status bar whose first panel shows the line:column text
// of the selection start.
class TDocumentWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TDocumentWindow(Prompts &prompts, QWidget *parent = nullptr);

    TRichEdit *RichEdit1;
    QStatusBar *StatusBar1;
    // The text the window shows, as the Edit and Search commands act on it:
    // RichEdit1, or the view of it shown in its place.
    IDocumentText &ShownText() const { return *m_shownText; }
    // Right of the panels: why the text just typed, pasted, dropped or
    // replaced was kept out of the document.
    QLabel *InputNote;

    QString Caption() const { return windowTitle(); }
    // The text control goes by the caption too, for a screen reader.
    void SetCaption(const QString &caption);
    QString PanelText(int panel) const;
    // A panel is as wide as its whole text needs, and never narrower than
    // the design's width.
    void SetPanelText(int panel, const QString &text);

    // Whether the window may close now; may ask the user.
    virtual bool CloseQuery() = 0;
    // Closes without asking again: the caller has already had CloseQuery's yes.
    void CloseAgreed();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Shows `view` in place of the text control, which stays hidden; the
    // view goes by the caption and its caret moves fill the first panel,
    // through ShowCaretPos().
    void ShowTextIn(QWidget *view);
    // The same for a view of the window's text, which the Edit and Search
    // commands then act on.
    void ShowTextIn(IDocumentText &view);
    void ShowCaretPos(long long line, long long column);
    void UpdateCaretPos();

private:
    static constexpr int panelWidths[3] = {65, 75, 50};
    QLabel *m_panels[3];
    QWidget *m_text;            // what is shown: RichEdit1, or the view in its place
    IDocumentText *m_shownText; // RichEdit1, or the view of its text in its place
    bool m_agreed = false;
};
