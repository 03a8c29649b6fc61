#pragma once
// Indentation: how a document indents, and what a new line starts with.
#include <string>
#include <string_view>

namespace kestova {

// How a document indents: one level is a tab, or `width` blanks; a tab
// reaches the next multiple of `width` columns.
struct IndentStyle {
    bool useTabs = false;
    int width = 4;
};

// Whether the document indents with tabs, judged from the lines of `sample`
// (the start of the document): tab-led lines against lines led by two or
// more blanks (one blank leads the inner lines of a block comment in both
// styles). `fallback` when neither is seen or they tie.
bool indentsWithTabs(std::string_view sample, bool fallback);

// What goes after the line break of a new line typed on a line led by
// `leading` (the blanks before the caret's first non-blank, or before the
// caret when it stands among them), whose last non-blank character before
// the caret is `lastBeforeCaret` (0 for none): the same leading blanks, and
// one level more after a '{'.
std::string newLineIndent(std::string_view leading, char lastBeforeCaret, IndentStyle style);

// The leading blanks a line gets when '}' is typed as its first non-blank:
// one level back to the previous level stop, written in the document's
// style; empty at the margin.
std::string outdentedIndent(std::string_view leading, IndentStyle style);

} // namespace kestova
