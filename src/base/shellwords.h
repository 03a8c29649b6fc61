#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// A field of words (Interpreter, More switches) split as a shell splits
// them, though no shell ever runs it: blanks and tabs separate words; 'single quotes' keep
// everything as it stands; "double quotes" keep everything but a backslash
// before \ " $ or `, which stands for that character; outside quotes a
// backslash keeps the next character as it stands. Nothing is expanded: no
// variables, no command substitution, no wildcards. A quote left open ends
// at the end of the text, and a backslash at the very end stays a backslash.
std::vector<std::string> splitShellWords(std::string_view text);

// `word` as a shell reads it back as one word: bare when it holds only
// characters no shell gives a meaning (letters, digits and _ @ % + = : , . / -),
// otherwise in single quotes, a quote inside written '\''. The empty word is ''.
std::string shellQuote(std::string_view word);

// The words quoted as shellQuote does, one blank between them: a command
// line that, pasted into a terminal, runs argv as it was started.
std::string shellCommandLine(const std::vector<std::string> &argv);

} // namespace kestova
