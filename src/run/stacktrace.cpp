/*
 * Turns a line of program output into a stack frame, then a frame into the path of a source file
 * on disk. Parsing is pure text work that gives up at the first thing out of shape; only the
 * lookup touches the file system. The lookup joins the frame's names onto directories unchecked,
 * so it relies on the parser having refused names that could lead elsewhere.
 */
#include "run/stacktrace.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace kestova {

namespace {

bool isRegularFile(const std::string &path)
{
    // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dotted name whose parts are all there: "a.b.C.m", never ".a", "a..b" or "a.".
bool wholeName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.back() != '.' && name.find("..") == std::string_view::npos;
}

} // namespace

std::optional<StackFrame> parseStackFrame(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line.substr(start, 3) != "at ")
        return std::nullopt;
    line.remove_prefix(start + 3);
    const std::size_t open = line.find('(');
    // The '(' just found proves the line is not empty, so back() is valid; with ')' last, the
    // length below cannot wrap.
    if (open == std::string_view::npos || line.back() != ')')
        return std::nullopt;
    std::string_view where = line.substr(open + 1, line.size() - open - 2);
    std::string_view qualified = line.substr(0, open);
    // "java.base/java.util.List.get" or "app//a.B.m": the class starts after the last '/'.
    if (const std::size_t slash = qualified.rfind('/'); slash != std::string_view::npos)
        qualified.remove_prefix(slash + 1);
    const std::size_t dot = qualified.rfind('.');
    const std::size_t colon = where.rfind(':');
    if (dot == std::string_view::npos || colon == std::string_view::npos || colon == 0 || !wholeName(qualified))
        return std::nullopt;
    const std::string_view number = where.substr(colon + 1);
    // Nine digits at most fit even a 32-bit long, so std::stol cannot throw.
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    StackFrame frame;
    frame.className = std::string(qualified.substr(0, dot));
    frame.method = std::string(qualified.substr(dot + 1));
    frame.file = std::string(where.substr(0, colon));
    frame.line = std::stol(std::string(number));
    if (frame.line < 1 || frame.file.find('/') != std::string::npos || frame.file == "." || frame.file == "..")
        return std::nullopt;
    return frame;
}

// The text must start at the first byte: an indented "Caused by: " is no header.
bool isTraceHeader(std::string_view line)
{
    return line.starts_with("Exception in thread \"") || line.starts_with("Caused by: ");
}

std::string findFrameSource(const StackFrame &frame, std::string_view sourceDirectory,
                            std::span<const std::string> roots)
{
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(sourceDirectory.empty() ? "." : sourceDirectory) / frame.file;
    if (isRegularFile(beside.string()))
        return beside.lexically_normal().string();
    const std::size_t dot = frame.className.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string packagePath = frame.className.substr(0, dot);
    // "a.b.Cls" gives "a/b". A leading dot would give an absolute path, which operator/ puts in
    // place of the root; wholeName refuses it.
    std::replace(packagePath.begin(), packagePath.end(), '.', '/');
    for (const std::string &root : roots) {
        // An empty root would search from the process's current directory.
        if (root.empty())
            continue;
        const fs::path inPackage = fs::path(root) / packagePath / frame.file;
        if (isRegularFile(inPackage.string()))
            return inPackage.lexically_normal().string();
    }
    return {};
}

} // namespace kestova
