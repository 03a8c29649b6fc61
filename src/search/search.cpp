#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kestova {
namespace {

constexpr unsigned char upperAscii(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

using ByteMap = std::array<unsigned char, 256>;

constexpr ByteMap foldTable = [] {
    ByteMap table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = upperAscii(static_cast<unsigned char>(c));
    return table;
}();

constexpr ByteMap sameTable = [] {
    ByteMap table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = static_cast<unsigned char>(c);
    return table;
}();

constexpr bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Roughly how common a byte is in program text and prose. The search looks
// for the needle's least common bytes first, so ordinary text offers few
// places where the whole needle must be compared.
constexpr int commonness(unsigned char c)
{
    constexpr std::string_view lettersRarestFirst = "zqjxkvbywgpfmucdlhrsnioate";
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return 60;
    if (isAsciiLetter(c))
        return 20 + static_cast<int>(lettersRarestFirst.find(static_cast<char>(c | 0x20)));
    if (c > ' ' && c < 0x7F)
        return 25;
    return 0;
}

// A byte of the needle that the scan tests at its offset: the text byte,
// with `mask` set, must equal `value`. Setting the 0x20 bit maps a letter's
// two cases, and only those two bytes, onto the lower one.
struct Probe {
    std::size_t at = 0;
    unsigned char value = 0;
    unsigned char mask = 0;
};

Probe probeFor(std::size_t at, unsigned char c, bool eitherCase)
{
    if (eitherCase && isAsciiLetter(c))
        return {at, static_cast<unsigned char>(c | 0x20), 0x20};
    return {at, c, 0};
}

// The first start in [pos, end) where both probes hold, or end. A block of
// starts is tested whole, with no early exit, so that the compiler tests
// many bytes per instruction; two bytes together rule out nearly every
// place in ordinary text.
std::size_t scanPair(const unsigned char *hay, std::size_t pos, std::size_t end, Probe a, Probe b)
{
    const unsigned char *pa = hay + a.at;
    const unsigned char *pb = hay + b.at;
    // Byte-sized truth values keep a vector lane per text byte.
    const auto holds = [=](std::size_t s) -> unsigned char {
        return ((pa[s] | a.mask) == a.value) & ((pb[s] | b.mask) == b.value);
    };
    constexpr std::size_t block = 64;
    for (; pos + block <= end; pos += block) {
        unsigned char seen = 0;
        for (std::size_t k = 0; k < block; ++k)
            seen |= holds(pos + k);
        if (seen)
            break;
    }
    for (; pos < end; ++pos) {
        if (holds(pos))
            return pos;
    }
    return end;
}

// The start of the maximal suffix of x under byte order, or under the
// reversed order, and that suffix's period. Starting from "minus one" keeps
// the loop short; the unsigned wrap-around is intended.
std::pair<std::size_t, std::size_t> maximalSuffix(const unsigned char *x, std::size_t n, bool reversed)
{
    std::size_t start = SIZE_MAX;
    std::size_t j = 0, k = 1, period = 1;
    while (j + k < n) {
        const unsigned char a = x[j + k];
        const unsigned char b = x[start + k];
        if (reversed ? b < a : a < b) {
            j += k;
            k = 1;
            period = j - start;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            start = j++;
            k = period = 1;
        }
    }
    return {start + 1, period};
}

// One needle made ready for any number of searches, so that Replace All
// builds its tables once. The text is only read, never folded into a copy:
// each text byte goes through a table (identity, or a-z to A-Z) as it is
// compared. Candidates are found by scanning, many bytes at a time, for the
// needle's two least common bytes at their offsets. A long needle, or a
// text that offers so many near misses that checking them costs more than
// the distance covered, goes to the two-way algorithm, which is linear
// whatever the text and needle, and whose skip table strides a needle's
// length through ordinary text.
class Finder {
public:
    Finder(std::string_view needle, bool matchCase);
    std::size_t find(std::string_view text, std::size_t from) const;

private:
    std::size_t twoWay(const unsigned char *hay, std::size_t len) const;

    const ByteMap *m_map;          // how a text byte is compared: as it is, or upper-cased
    std::string m_needle;          // passed through m_map
    Probe m_rarest;                // the needle's least common byte
    Probe m_rare;                  // its next least common one (the same when it has one byte)
    std::size_t m_suffix = 0;      // where the right half of the critical factorisation starts
    std::size_t m_period = 0;      // the needle's period, or the safe shift when not periodic
    bool m_periodic = false;
    std::array<std::size_t, 256> m_skip{};  // shift by the mapped text byte under the needle's end
};

Finder::Finder(std::string_view needle, bool matchCase)
    : m_map(matchCase ? &sameTable : &foldTable), m_needle(needle)
{
    if (m_needle.empty())
        return;
    for (char &c : m_needle)
        c = static_cast<char>((*m_map)[static_cast<unsigned char>(c)]);
    const auto *x = reinterpret_cast<const unsigned char *>(m_needle.data());
    const std::size_t n = m_needle.size();

    std::size_t rarest = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (commonness(x[i]) < commonness(x[rarest]))
            rarest = i;
    }
    std::size_t rare = rarest == 0 && n > 1 ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != rarest && commonness(x[i]) < commonness(x[rare]))
            rare = i;
    }
    m_rarest = probeFor(rarest, x[rarest], !matchCase);
    m_rare = probeFor(rare, x[rare], !matchCase);

    const auto [forward, forwardPeriod] = maximalSuffix(x, n, false);
    const auto [backward, backwardPeriod] = maximalSuffix(x, n, true);
    if (backward < forward) {
        m_suffix = forward;
        m_period = forwardPeriod;
    } else {
        m_suffix = backward;
        m_period = backwardPeriod;
    }
    m_periodic = std::memcmp(x, x + m_period, m_suffix) == 0;
    if (!m_periodic)
        m_period = std::max(m_suffix, n - m_suffix) + 1;

    m_skip.fill(n);
    for (std::size_t i = 0; i < n; ++i)
        m_skip[x[i]] = n - 1 - i;
}

std::size_t Finder::find(std::string_view text, std::size_t from) const
{
    const std::size_t n = m_needle.size();
    if (n == 0 || from > text.size() || text.size() - from < n)
        return notFound;
    const auto *hay = reinterpret_cast<const unsigned char *>(text.data()) + from;
    const auto *x = reinterpret_cast<const unsigned char *>(m_needle.data());
    const ByteMap &map = *m_map;
    const std::size_t lastStart = text.size() - from - n;

    // A long needle's skip table strides far enough on its own.
    constexpr std::size_t longNeedle = 32;
    std::size_t pos = 0;      // no match starts before pos
    std::size_t checked = 0;  // bytes compared at candidates so far
    while (pos <= lastStart) {
        if (n > longNeedle || checked > 2 * pos + 8 * n) {
            const std::size_t at = twoWay(hay + pos, lastStart - pos + n);
            return at == notFound ? notFound : from + pos + at;
        }
        const std::size_t start = scanPair(hay, pos, lastStart + 1, m_rarest, m_rare);
        if (start > lastStart)
            return notFound;
        std::size_t i = 0;
        while (i < n && x[i] == map[hay[start + i]])
            ++i;
        if (i == n)
            return from + start;
        checked += i + 1;
        pos = start + 1;
    }
    return notFound;
}

// Needs len >= the needle's length. Returns the offset of the first match.
std::size_t Finder::twoWay(const unsigned char *hay, std::size_t len) const
{
    const auto *x = reinterpret_cast<const unsigned char *>(m_needle.data());
    const std::size_t n = m_needle.size();
    const std::size_t last = n - 1;
    const ByteMap &map = *m_map;
    const auto mapped = [hay, &map](std::size_t i) { return map[hay[i]]; };
    std::size_t j = 0;

    if (m_periodic) {
        // `memory` is how much of the needle's start is known to match
        // after a shift by the period, so it is never compared again.
        std::size_t memory = 0;
        while (j <= len - n) {
            std::size_t shift = m_skip[mapped(j + last)];
            if (shift > 0) {
                // A byte out of place in the last period: no match can
                // start before it.
                if (memory && shift < m_period)
                    shift = n - m_period;
                memory = 0;
                j += shift;
                continue;
            }
            std::size_t i = std::max(m_suffix, memory);
            while (i < last && x[i] == mapped(i + j))
                ++i;
            if (i >= last) {
                i = m_suffix - 1;
                while (memory < i + 1 && x[i] == mapped(i + j))
                    --i;
                if (i + 1 < memory + 1)
                    return j;
                j += m_period;
                memory = n - m_period;
            } else {
                j += i - m_suffix + 1;
                memory = 0;
            }
        }
    } else {
        while (j <= len - n) {
            const std::size_t shift = m_skip[mapped(j + last)];
            if (shift > 0) {
                j += shift;
                continue;
            }
            std::size_t i = m_suffix;
            while (i < last && x[i] == mapped(i + j))
                ++i;
            if (i >= last) {
                i = m_suffix - 1;
                while (i != SIZE_MAX && x[i] == mapped(i + j))
                    --i;
                if (i == SIZE_MAX)
                    return j;
                j += m_period;
            } else {
                j += i - m_suffix + 1;
            }
        }
    }
    return notFound;
}

} // namespace

std::size_t findForward(std::string_view text, std::size_t from, std::string_view needle, bool matchCase)
{
    return Finder(needle, matchCase).find(text, from);
}

bool selectionIsMatch(std::string_view text, std::size_t selStart, std::size_t selLength, std::string_view find)
{
    return selLength == find.size() && selStart <= text.size() && selLength <= text.size() - selStart &&
           text.substr(selStart, selLength) == find;
}

ReplaceAllEdit replaceAll(std::string_view text, std::size_t selStart, std::size_t selLength,
                          std::string_view find, std::string_view replacement, bool matchCase)
{
    ReplaceAllEdit edit;
    selStart = std::min(selStart, text.size());
    selLength = std::min(selLength, text.size() - selStart);

    std::vector<std::size_t> matches;
    if (selectionIsMatch(text, selStart, selLength, find)) {
        // An empty find text "matches" an empty selection, but there is
        // nothing to replace; the step stops without a search.
        if (find.empty())
            return edit;
        matches.push_back(selStart);
    }
    // Every search starts after the text just inserted, which is where the
    // original text resumes: so all matches are found in the original,
    // each after the previous one's end.
    const Finder finder(find, matchCase);
    std::size_t next = selStart + selLength;
    for (std::size_t at = finder.find(text, next); at != notFound; at = finder.find(text, next)) {
        matches.push_back(at);
        next = at + find.size();
    }
    edit.beep = true;
    if (matches.empty())
        return edit;

    edit.start = matches.front();
    edit.end = matches.back() + find.size();
    edit.count = matches.size();
    edit.text.reserve(edit.end - edit.start - edit.count * find.size() + edit.count * replacement.size());
    for (std::size_t k = 0; k < matches.size(); ++k) {
        edit.text.append(replacement);
        if (k + 1 < matches.size()) {
            const std::size_t gap = matches[k] + find.size();
            edit.text.append(text.substr(gap, matches[k + 1] - gap));
        }
    }
    edit.caret = edit.start + edit.text.size();
    return edit;
}

} // namespace kestova
