#pragma once
// The file pickers' filters, as the program writes them and as Linux
// dialogs take them.
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The open dialog's filter, in the "description|patterns|..." form.
inline constexpr std::string_view openDialogFilter =
    "Java file (*.java,*.jav)|*.java;*.jav|Html file (*.html, *.htm)|*.html;*.htm|All files (*.*)|*.*";

// The entries of a "description|patterns|..." filter as file dialogs on
// Linux take them: each description with its own patterns in parentheses,
// blank-separated. "*.*" means every file, which on Linux is "*" (names
// need no dot).
std::vector<std::string> nameFilters(std::string_view filter);

} // namespace kestova
