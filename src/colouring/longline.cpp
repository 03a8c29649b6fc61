/*
 * Rewrites over-long runs of equal style bytes in place, in one pass from the front.
 */
#include "colouring/longline.h"

namespace kestova {

bool cutLongRuns(std::string &styles)
{
    bool changed = false;
    std::size_t start = 0;
    while (start < styles.size()) {
        std::size_t end = start + 1;
        while (end < styles.size() && styles[end] == styles[start])
            ++end;
        if (end - start > longLineMaxRun) {
            // Reads the byte as it stands now, already rewritten if the run before was cut.
            char style = start > 0 && styles[start - 1] == 0 ? 1 : 0;
            // A run of 65 gives 33 pieces, the last a single byte.
            for (std::size_t at = start; at < end; at += longLinePiece, style ^= 1)
                for (std::size_t i = at; i < end && i < at + longLinePiece; ++i)
                    styles[i] = style;
            changed = true;
        }
        start = end;
    }
    return changed;
}

} // namespace kestova
