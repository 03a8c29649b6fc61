#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kestova {

// A big document is coloured without a style byte per character: only the
// lines in view carry colours, worked out by running the lexer over a copy
// of them. A lexer carries state from line to line, so the copy must start
// at a line whose starting state is known; a scan from the top notes such
// lines as it goes. This is the bookkeeping of both, without the control.

// What a lexer carries into a line: the style of the line break before it
// and the state word it left on the line before.
struct LexerState {
    int style = 0;
    int lineState = 0;
    bool operator==(const LexerState &) const = default;
};

// Lines whose starting state is known, every `spacing` lines or so. Line 0
// always is one: every lexer starts there afresh.
class ColourCheckpoints {
public:
    struct Point {
        long line = 0;
        LexerState state;
    };

    explicit ColourCheckpoints(long spacing) : m_spacing(spacing) {}

    // The last point at or above `line`.
    const Point &before(long line) const;
    const Point &last() const { return m_points.back(); }
    // The lexer, run on from the last point, found `state` at the start of
    // `line`; kept when `line` is at least `spacing` past the last point.
    void offer(long line, LexerState state);
    // Lines before `line` were lexed from the last point: the scan's reach.
    void scannedTo(long line);
    long scanned() const { return m_scanned; }
    // Text on `line` changed: states past it no longer hold.
    void editedOn(long line);

private:
    long m_spacing;
    std::vector<Point> m_points{Point{}};
    long m_scanned = 0;
};

// The lines whose colours are right, as ranges. An edit makes the lines
// from it on wrong (a comment opened colours everything after it), and the
// count of lines coloured since the last sweep tells when to drop the
// colours of lines far from view, so they never add up to a style byte per
// character.
class ColouredLines {
public:
    void add(long from, long to);
    // The first line in [from, to) that is not coloured, or to.
    long firstUncoloured(long from, long to) const;
    void editedOn(long line);
    // Lines coloured since the last sweep (edits don't lower the count:
    // colours left past an edit are still on the text until swept).
    long colouredSinceSweep() const { return m_sinceSweep; }
    // Only [from, to) keeps counting as coloured.
    void sweptTo(long from, long to);

private:
    std::vector<std::pair<long, long>> m_ranges; // sorted, apart
    long m_sinceSweep = 0;
};

// The colour of each style; `plain` marks a style shown in the text's own colour.
struct StyleColours {
    static constexpr std::uint32_t plain = 0xffffffffu;
    std::array<std::uint32_t, 256> of{};
};

struct ColourRun {
    long start;
    long length;
    std::uint32_t colour; // StyleColours::plain for text in its own colour
};

// The runs of one colour in a span of style bytes that starts at `start`;
// they cover the whole span, plain runs included.
std::vector<ColourRun> colourRuns(std::string_view styles, long start, const StyleColours &colours);

} // namespace kestova
