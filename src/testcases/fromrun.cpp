/*
 * Merges both lists of stretches into one sorted list and copies the text between them in a single
 * pass.
 */
#include "testcases/fromrun.h"

#include <algorithm>

namespace kestova {

std::string standardOutputOf(std::string_view text, const std::vector<std::pair<std::size_t, std::size_t>> &errorRuns,
                             const std::vector<std::pair<std::size_t, std::size_t>> &echoes)
{
    std::vector<std::pair<std::size_t, std::size_t>> cut(errorRuns);
    cut.insert(cut.end(), echoes.begin(), echoes.end());
    std::sort(cut.begin(), cut.end());
    std::string output;
    std::size_t at = 0;
    for (const auto &[start, end] : cut) {
        if (start > at)
            output.append(text.substr(at, std::min(start, text.size()) - at));
        // Never moves back, so overlaps are harmless: "abcdef" without [1,3) and [2,4) gives
        // "aef".
        at = std::max(at, std::min(end, text.size()));
    }
    if (at < text.size())
        output.append(text.substr(at));
    return output;
}

} // namespace kestova
