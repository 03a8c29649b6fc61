#pragma once
// Documents with a line too long to colour, shown plain in pieces the
// control lays out cheaply.
#include <cstddef>
#include <string>

namespace kestova {

// A line of megabytes is laid out whole at every change of it, and each run
// of one style in it is measured by the font unless the control remembers
// the run's width, which it does for short runs only. So such a document is
// shown plain in short pieces, alternately of two styles that look the same:
// a few thousand distinct pieces, all remembered.
constexpr std::size_t longLinePiece = 2;
// Runs up to this long (text typed in one place) are left as they are:
// measured at every change, but cheaply, and cutting them would change
// styles the control has just laid out.
constexpr std::size_t longLineMaxRun = 64;

// Cuts each run of one style longer than longLineMaxRun in `styles` into
// pieces of longLinePiece bytes, alternately of styles 0 and 1, the first
// unlike the byte before the run. Returns whether anything changed.
bool cutLongRuns(std::string &styles);

} // namespace kestova
