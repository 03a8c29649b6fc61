#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestova {

// What a program wrote on its standard output, from a run window's text:
// the text without the stretches [start, end) that came from elsewhere (its
// standard error, the typed lines echoed), each list in order and apart.
std::string standardOutputOf(std::string_view text, const std::vector<std::pair<std::size_t, std::size_t>> &errorRuns,
                             const std::vector<std::pair<std::size_t, std::size_t>> &echoes);

} // namespace kestova
