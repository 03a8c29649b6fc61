#pragma once
// Big documents coloured as their lines come into view.
#include "colouring/language.h"
#include "colouring/lazycolour.h"

#include <QObject>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

class QTimer;
class QsciScintillaBase;

// What the colouring needs of the text control beyond Scintilla's messages.
class IViewColouredText {
public:
    virtual QsciScintillaBase &Control() = 0;
    // From now on each insertion and removal is announced through
    // SCN_MODIFIED before it is made.
    virtual void NoticeChangesAhead() = 0;
    // The zero-based line that holds a byte position.
    virtual long LineAt(long long position) const = 0;
    // The bytes [from, to) in place, in at most two pieces.
    virtual std::array<std::string_view, 2> BytesIn(long long from, long long to) const = 0;
    // The first and last document lines in view.
    virtual std::pair<long, long> ShownLines() const = 0;

protected:
    ~IViewColouredText() = default;
};

// Colours a big document that has no style bytes: a style byte per
// character would cost as much memory as the text. The lines in view are
// coloured as they come into view, through a text-colour indicator, by the
// same lexer run over a copy of them in a hidden control; a scan from the
// top, a little at a time while the program is idle, notes lines where the
// lexer can start again, so that the copy is never long. A place that comes
// into view far below where the scan has got to is coloured as if the lexer
// started a few hundred lines above it, and again once the scan gets there.
// Edits make what follows them wrong, so it is coloured anew as it is
// shown, and the scan goes back to the edit once typing pauses.
class TViewColouring : public QObject {
public:
    // From this size on a document without style bytes is coloured this way.
    static constexpr long long from = 4LL << 20;

    // The colours go on the text through `indicator`, one of the control's
    // indicator numbers.
    TViewColouring(IViewColouredText &text, kestova::Language language, int indicator);
    ~TViewColouring() override;

    // Whether the scan reached the end: any line then comes into view in
    // its right colours at once.
    bool Scanned() const;

private:
    void colourShown();
    void scanSome();
    void applyEdits();
    long lineStart(long line) const;
    void copyLines(QsciScintillaBase &to, long from, long end) const;
    void fill(const std::vector<kestova::ColourRun> &runs);
    void sweep(long first, long last);

    IViewColouredText &m_text;
    QsciScintillaBase *m_edit; // m_text's control
    const int m_indicator;
    kestova::Language m_language;
    kestova::StyleColours m_colours;
    kestova::ColourCheckpoints m_points;
    kestova::ColouredLines m_coloured;
    std::unique_ptr<QsciScintillaBase> m_view; // the lexer's copy of lines coming into view
    std::unique_ptr<QsciScintillaBase> m_scan; // the scan's copy, from its last starting line on
    long m_scanFirst = 0;   // the document's line that is m_scan's first
    long m_scanEnd = -1;    // the document's line m_scan's copy ends before; -1: no copy yet
    long m_editedOn = -1;   // the first line edited since the last look; -1: none
    long m_waitingFor = -1; // a line in view coloured by a guess, until the scan passes it
    QTimer *m_scanTimer;
};
