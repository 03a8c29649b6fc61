#pragma once
#include "diagnostics/trackedlines.h"

#include <QObject>
#include <initializer_list>
#include <vector>

class TRichEdit;

// Keeps lines of one's own in step with the edits of a text control, as its
// line markers are kept. It listens to the notices the control gives before
// each change only: the ones it gives after an insertion also count the
// characters from the start of the text, each time.
//
// A change is known when it is announced and applied once it is done: at
// the next announcement, or when Sync() is called. Call Sync() before
// reading the lines.
class TLineFollower : public QObject {
    Q_OBJECT
public:
    TLineFollower(TRichEdit *edit, std::initializer_list<kestova::TrackedLines *> lines);

    void Sync();

private:
    void announced(int position, int type);

    TRichEdit *m_edit;
    std::vector<kestova::TrackedLines *> m_lines;
    // The change under way: the line it starts on, whether at its start,
    // and the control's line count before it.
    bool m_pending = false;
    long m_line = 0;
    bool m_atLineStart = false;
    long m_linesBefore = 0;
};
