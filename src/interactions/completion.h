#pragma once
#include <string>
#include <vector>

namespace kestova {

// What the engine suggests holds a name once for each overload (add( for
// add(E) and add(int, E)): each candidate once, in the engine's order.
std::vector<std::string> uniqueCandidates(std::vector<std::string> candidates);

} // namespace kestova
