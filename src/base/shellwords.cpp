/*
 * Turns text into words and words back into text by shell rules. The splitter gathers one word
 * character by character, with quoted stretches joining whatever stands next to them. The other
 * two go the opposite way, shellCommandLine quoting each word through shellQuote.
 */
#include "base/shellwords.h"

#include <algorithm>

namespace kestova {

std::vector<std::string> splitShellWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // also true for a word that is only '' or ""
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word.
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            // With no closing quote, close is the text's size and the loop ends. For a'b c'd, i is
            // 1 and close 5, giving ab cd.
            const auto close = std::min(text.find('\'', i + 1), text.size());
            word.append(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() && std::string_view("\\\"$`").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word += text[i];
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string shellQuote(std::string_view word)
{
    // Bytes above 127 match nothing here, so non-ASCII words get quoted.
    const auto plain = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(static_cast<char>(c)) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain))
        return std::string(word);
    std::string quoted = "'";
    // it's becomes 'it'\''s': close, escaped quote, reopen.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellCommandLine(const std::vector<std::string> &argv)
{
    std::string line;
    for (const std::string &word : argv) {
        if (!line.empty())
            line += ' ';
        line += shellQuote(word);
    }
    return line;
}

} // namespace kestova
