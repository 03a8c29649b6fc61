#include "linecol.h"

namespace kestova {

std::string PadLeft(std::string_view text, std::size_t width)
{
    std::string out;
    // Without this test the unsigned subtraction would wrap for longer text.
    if (text.size() < width)
        out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

std::string lineColumnText(long long line, long long column)
{
    return PadLeft(std::to_string(line), 4) + ":" + PadLeft(std::to_string(column), 3) + " ";
}

} // namespace kestova
