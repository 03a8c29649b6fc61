#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kestova {

// The search works on the editor's own bytes: `text` points into the
// document's buffer, and offsets are the editor's selection positions. No
// copy of the document is made and nothing in it is changed.
//
// With matchCase off only the ASCII letters a-z and A-Z count as equal to
// their other case; every other byte, accented letters in any encoding
// included, must match exactly.

constexpr std::size_t notFound = std::string_view::npos;

// The first occurrence of `needle` starting at or after `from`, or notFound
// (also for an empty needle and for `from` past the end). Linear in the
// length of the text whatever the needle.
std::size_t findForward(std::string_view text, std::size_t from, std::string_view needle, bool matchCase);

// Whether a replace takes the selection itself as the match: only when the
// selected bytes equal `find` exactly, whether or not Match case is ticked.
// Otherwise the replace searches from the selection's end.
bool selectionIsMatch(std::string_view text, std::size_t selStart, std::size_t selLength, std::string_view find);

// What pressing Replace All does, as one edit: the bytes from `start` to
// `end` give way to `text`, so the editor makes a single replacement (one
// Undo step) however many matches there are.
struct ReplaceAllEdit {
    std::size_t start = 0;   // where the first match starts
    std::size_t end = 0;     // where the last match ends
    std::string text;        // the new bytes for [start, end)
    std::size_t count = 0;   // replacements made; 0 leaves the document and selection as they are
    std::size_t caret = 0;   // caret after the last inserted text, nothing selected
    bool beep = false;       // it ended on a search that found nothing
};

// The repeated replace step: the first match is the selection when
// selectionIsMatch holds, else the first match after the selection; each
// further match is searched after the text just inserted, so matches never
// overlap, a replacement holding `find` is never found again, and a match
// across the edge of inserted text is never formed.
ReplaceAllEdit replaceAll(std::string_view text, std::size_t selStart, std::size_t selLength,
                          std::string_view find, std::string_view replacement, bool matchCase);

} // namespace kestova
