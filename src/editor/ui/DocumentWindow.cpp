#include "editor/ui/DocumentWindow.h"

#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "editor/caretplace.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TDocumentWindow::TDocumentWindow(Prompts &prompts, QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RichEdit1 = new TRichEdit(body);
    m_text = RichEdit1;
    m_shownText = RichEdit1;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    layout->addWidget(RichEdit1, 1);

    StatusBar1 = new QStatusBar(body);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    QFont panelFont(QStringLiteral("MS Sans Serif"));
    panelFont.setPixelSize(11);
    StatusBar1->setFont(panelFont);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFixedWidth(panelWidths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // Of a fixed size, a panel's new text asks for no new layout of the
        // window around it (the caret's place changes with every key) unless
        // it needs another width.
        m_panels[i]->setFixedHeight(m_panels[i]->sizeHint().height());
        StatusBar1->addWidget(m_panels[i]);
    }
    m_panels[0]->setText(QStringLiteral("   1:  1 "));
    // The three panels keep their own texts; the note goes beside them.
    InputNote = new QLabel(StatusBar1);
    InputNote->setObjectName(QStringLiteral("InputNote"));
    StatusBar1->addWidget(InputNote, 1);
    InputNote->hide();
    layout->addWidget(StatusBar1);
    setWidget(body);

    // The platform gives the window menu's Close the desktop's close keys,
    // Ctrl+W among them, in every child: with File's Close on Ctrl+W too, the
    // key would be ambiguous and close nothing. File's Close closes the
    // active child all the same.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
    for (QAction *action : systemMenu()->actions())
        if (QList<QKeySequence> keys = action->shortcuts(); keys.removeAll(closeKey) > 0)
            action->setShortcuts(keys);

    // The design's caption and font, until the window is given its own.
    SetCaption(QStringLiteral("MDI Child"));
    QFont design(QStringLiteral("System"));
    design.setPixelSize(13);
    RichEdit1->SetEditorFont(design);

    // Scintilla reports every change of content, caret or selection, typed or
    // made by the program, as one update.
    connect(RichEdit1, &TRichEdit::SCN_UPDATEUI, this, &TDocumentWindow::UpdateCaretPos);
    // A big file loads on a thread; the second panel shows how far it is.
    connect(RichEdit1, &TRichEdit::LoadProgress, this,
            [this](int percent) { SetPanelText(1, QStringLiteral("Loading %1%").arg(percent)); });
    connect(RichEdit1, &TRichEdit::LoadFinished, this, [this] { SetPanelText(1, QString()); });
    connect(RichEdit1, &TRichEdit::InputRefusal, this, [this, &prompts](const QString &reason) {
        InputNote->setText(reason);
        InputNote->setVisible(!reason.isEmpty());
        if (!reason.isEmpty())
            prompts.beep();
    });
}

void TDocumentWindow::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
    m_text->setAccessibleName(caption);
}

QString TDocumentWindow::PanelText(int panel) const
{
    return m_panels[panel]->text();
}

void TDocumentWindow::SetPanelText(int panel, const QString &text)
{
    QLabel *label = m_panels[panel];
    label->setText(text);
    // The design's width, or what the text needs when that is more.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 6;
    if (const int width = std::max(panelWidths[panel], needed); width != label->minimumWidth())
        label->setFixedWidth(width);
}

void TDocumentWindow::UpdateCaretPos()
{
    const auto [line, column] = RichEdit1->CaretLineColumn();
    ShowCaretPos(line, column);
}

void TDocumentWindow::ShowCaretPos(long long line, long long column)
{
    SetPanelText(0, QString::fromStdString(kestova::lineColumnText(line, column)));
}

void TDocumentWindow::ShowTextIn(QWidget *view)
{
    auto *layout = static_cast<QVBoxLayout *>(widget()->layout());
    layout->insertWidget(layout->indexOf(RichEdit1), view, 1);
    RichEdit1->hide();
    // Activating the window focuses its first focusable child: the view.
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    view->setAccessibleName(m_text->accessibleName());
    m_text = view;
}

void TDocumentWindow::ShowTextIn(IDocumentText &view)
{
    ShowTextIn(&view.Widget());
    m_shownText = &view;
}

void TDocumentWindow::CloseAgreed()
{
    m_agreed = true;
    close();
}

void TDocumentWindow::closeEvent(QCloseEvent *event)
{
    if (!m_agreed && !CloseQuery()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
