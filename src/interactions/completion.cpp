/*
 * Drops empty and repeated names, keeping the first of each: add, add, remove becomes add, remove.
 */
#include "interactions/completion.h"

#include <unordered_set>

namespace kestova {

std::vector<std::string> uniqueCandidates(std::vector<std::string> candidates)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    out.reserve(candidates.size());
    // The set takes its own copy, so the string can still be moved out.
    for (auto &c : candidates)
        if (!c.empty() && seen.insert(c).second)
            out.push_back(std::move(c));
    return out;
}

} // namespace kestova
