#include "files/caption.h"

namespace kestova {

std::string directoryPart(std::string_view caption)
{
    const auto slash = caption.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(caption.substr(0, slash + 1));
}

std::string namePart(std::string_view caption)
{
    const auto slash = caption.rfind('/');
    return std::string(slash == std::string_view::npos ? caption : caption.substr(slash + 1));
}

std::string className(std::string_view caption)
{
    std::string name = namePart(caption);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

} // namespace kestova
