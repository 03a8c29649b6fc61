#include "diagnostics/ui/LineFollower.h"

#include "editor/ui/RichEdit.h"

TLineFollower::TLineFollower(TRichEdit *edit, std::initializer_list<kestova::TrackedLines *> lines)
    : QObject(edit), m_edit(edit), m_lines(lines)
{
    edit->NoticeChangesAhead();
    connect(edit, &TRichEdit::SCN_MODIFIED, this, [this](int position, int type) { announced(position, type); });
    // A change announced in a document that has gone is no change here.
    connect(edit, &TRichEdit::DocumentReplaced, this, [this] { m_pending = false; });
}

void TLineFollower::announced(int position, int type)
{
    if (!(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
        return;
    Sync();
    m_pending = true;
    m_line = m_edit->LineAt(position);
    m_atLineStart = position == m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                      static_cast<unsigned long>(m_line));
    m_linesBefore = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
}

void TLineFollower::Sync()
{
    if (!m_pending)
        return;
    m_pending = false;
    // The control's own count says how many line breaks came or went,
    // however carriage returns and line feeds were split or joined.
    const long added = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - m_linesBefore;
    for (kestova::TrackedLines *lines : m_lines) {
        if (added > 0)
            lines->inserted(m_line, added, m_atLineStart);
        else if (added < 0)
            lines->removed(m_line, -added);
    }
}
