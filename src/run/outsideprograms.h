#pragma once
// The programs started outside the workbench: the browser, and the
// interpreter in a terminal.
#include "base/shellwords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// Runs the document's class: the words of the Interpreter field, then the
// caption's class name as one more argument, started in the caption's
// directory part inside a terminal window that stays open until Enter is
// pressed. The terminal is
// x-terminal-emulator, else xterm, found on PATH; with neither, the program
// starts alone. Not waited for, and a program that cannot start is not
// reported. Throws EInOutError when the directory part cannot be made
// current (an empty one, as for an unsaved NONAMEn, gives "File not found"),
// and then nothing starts. The process's current directory is the same
// afterwards. A field without words names no program: then the `java`
// launcher runs that javaLauncher finds beside the compiler in
// `compilerDirectory` or on PATH, and its KvError is thrown when there is
// none.
void startInterpreter(std::string_view interpreterField, std::string_view caption, std::string_view compilerDirectory);

// Opens the document with the program named by the Browser field, the
// caption made absolute (against the current directory) as its one argument,
// in the caption's directory part (the current directory when that is empty). Not waited for; nothing is reported, also
// when the program or the directory is wrong (then nothing starts).
void startBrowser(std::string_view browserField, std::string_view caption);

} // namespace kestova
