#include "build/switches.h"

#include "settings/profile.h"

#include <algorithm>
#include <sys/stat.h>

namespace kestova {

std::vector<SwitchBox> makeSwitchBoxes()
{
    std::vector<SwitchBox> boxes;
    for (const std::string_view caption : switchCaptions)
        boxes.push_back({std::string(caption), false});
    return boxes;
}

std::string OptionsText(std::span<const SwitchBox> boxes)
{
    std::string text;
    for (const SwitchBox &box : boxes) {
        if (!box.checked)
            continue;
        if (!text.empty())
            text.push_back(' ');
        text += box.caption;
    }
    return text;
}

void ApplyOptionsText(std::string_view value, std::span<SwitchBox> boxes)
{
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < value.size();) {
        const std::size_t end = std::min(value.find(' ', pos), value.size());
        if (end > pos)
            words.push_back(value.substr(pos, end - pos));
        pos = end + 1;
    }
    for (SwitchBox &box : boxes) {
        for (const std::string_view word : words) {
            if (equalsIgnoringAsciiCase(word, box.caption)) {
                box.checked = true;
                break;
            }
        }
    }
}

std::vector<std::string> compilerSwitchArguments(std::span<const SwitchBox> boxes, std::string_view directoryPath,
                                                 std::string_view classPath)
{
    std::vector<std::string> args;
    for (const SwitchBox &box : boxes) {
        if (box.checked)
            args.push_back("-" + box.caption);
    }
    if (!directoryPath.empty()) {
        args.emplace_back("-d");
        args.emplace_back(directoryPath);
    }
    if (!classPath.empty()) {
        args.emplace_back("-classpath");
        args.emplace_back(classPath);
    }
    return args;
}

std::string CompilerSwitches(std::span<const SwitchBox> boxes, std::string_view directoryPath,
                             std::string_view classPath)
{
    // The shown text joins the very arguments the compiler gets, so the two can never disagree.
    std::string text;
    for (const std::string &arg : compilerSwitchArguments(boxes, directoryPath, classPath)) {
        if (!text.empty())
            text.push_back(' ');
        text += arg;
    }
    return text;
}

std::string QuoteIfSpaced(std::string_view name)
{
    if (name.find(' ') == std::string_view::npos)
        return std::string(name);
    return '"' + std::string(name) + '"';
}

std::string compilerFileName(std::string_view javaPath)
{
    if (javaPath.empty())
        return "javac";
    return std::string(javaPath) + (javaPath.back() == '/' ? "" : "/") + "javac";
}

std::optional<std::string> compilerPathProblem(std::string_view javaPath)
{
    if (javaPath.empty())
        return std::nullopt;
    const std::string file = compilerFileName(javaPath);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return std::nullopt;
    return "Error!: Unable to find Java Compiler:" + file;
}

} // namespace kestova
