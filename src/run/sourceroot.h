#pragma once
// The source root of a Java file, where its package's folders start, and the
// Java files of the program kept under it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The package a Java source declares ("a.b" for `package a.b;`), empty when
// it declares none. Blanks and comments may stand anywhere before the `;`.
std::string declaredPackage(std::string_view source);

// Whether `name` can name a Java class: a letter, '_' or '$' first, then
// letters, digits, '_' or '$'; any non-ASCII byte counts as a letter.
bool isJavaIdentifier(std::string_view name);

struct SourceRoot {
    std::string root;    // absolute, without a trailing "/" (but "/" itself)
    std::string package; // as the text declares it ("a.b"); empty for none
    // The file as named from the root: "shop/Main.java"; the bare name when
    // the package does not match the folders.
    std::string fromRoot;
    // Empty when the package matches the file's folders; otherwise the line
    // that tells the user so, and root is the file's own folder.
    std::string note;
};

// The root of the Java file `fileName` (absolute, or from the program's own
// directory) whose text is `text`, as the editor holds it, so that a package
// line not yet saved counts: the file's folder less the package's path
// (`/p/shop/Main.java` with `package shop;` has the root `/p`), the file's
// own folder when it declares no package or one its folders do not match.
// File names are compared as the bytes they are.
SourceRoot sourceRootOf(std::string_view fileName, std::string_view text);

// Whether javac takes the file `name` as a source: its name ends in
// ".java", in that letter case, after at least one other character.
// Anything else javac refuses as an "invalid flag".
bool isJavaSource(std::string_view name);

// Whether the file `fileName` (absolute, or from the program's own
// directory) lies in the folder `root` (absolute) or below it.
bool isUnderRoot(std::string_view fileName, std::string_view root);

inline constexpr std::size_t maxJavaFiles = 10000;
// A walk from a folder that is no program's (a home, "/") stops here rather
// than hold the window for the seconds a whole disk takes.
inline constexpr std::size_t maxEntriesWalked = 100000;

struct JavaFiles {
    std::vector<std::string> files; // absolute, sorted, at most maxJavaFiles
    bool more = false;               // whether files were left out for the limit
    bool walkCut = false;            // whether the walk stopped at maxEntriesWalked
};

// The Java sources under `root` (absolute), sorted by their folders' and
// names' bytes, folder by folder; hidden files and folders (a name starting
// with ".") and the output directory (the Directory Path field: relative to
// the root, where the compile runs, or absolute; empty for none) are left
// out, and so are folders that cannot be read. Folder links are not
// followed, so no loop can hold the walk; it reads at most `entries` folder
// entries.
JavaFiles javaFilesUnder(const std::string &root, std::string_view outputDirectory,
                         std::size_t entries = maxEntriesWalked);

// The line that says the limit left files out.
std::string moreJavaFilesText(std::string_view root);
// The line that says the walk stopped short.
std::string walkCutText(std::string_view root);

} // namespace kestova
