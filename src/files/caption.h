#pragma once
#include <string>
#include <string_view>

namespace kestova {

// The parts of an editor window's caption, which is its document's file
// name: a path as the file dialogs give it, a name as typed on the command
// line, or NONAMEn for a document never saved.

// Up to and including the last "/"; empty when there is none.
std::string directoryPart(std::string_view caption);

// What follows the last "/"; the whole caption when there is none.
std::string namePart(std::string_view caption);

// The name part cut before its last "."; the whole name part when it holds
// none. A "." in the directory part never counts: "/my.dir/Hello" gives
// "Hello", "Hello.old.java" gives "Hello.old".
std::string className(std::string_view caption);

// Whether the caption is one a new document gets, "NONAME" and its number:
// no file of the user's.
bool isNewDocumentName(std::string_view caption);

} // namespace kestova
