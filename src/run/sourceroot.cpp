/*
 * Finds the directory a Java source's package starts in and gathers the sources below it.
 * declaredPackage scans the text just far enough to read the package line, and sourceRootOf climbs
 * one folder for each part of that name, falling back to the file's own folder when they disagree.
 * javaFilesUnder walks a root with collect, which shares one result and one entry budget over all
 * levels of the recursion. Paths are compared as text after normalizing, without resolving
 * symbolic links.
 */
#include "run/sourceroot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kestova {

namespace {

namespace fs = std::filesystem;

// Steps over blanks and comments.
std::size_t skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        } else if (text.substr(at, 2) == "//") {
            // Stops on the line break, which the next round takes as a blank.
            at = std::min(text.find('\n', at), text.size());
        } else if (text.substr(at, 2) == "/*") {
            const std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

bool isIdentifierPart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to UTF-8 sequences; accepting them all lets names with non-ASCII
    // letters through without decoding.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

std::size_t identifierEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isIdentifierPart(text[at]))
        ++at;
    return at;
}

bool isHidden(const fs::path &path)
{
    return path.filename().native().starts_with('.');
}

// Adds the sources under `folder` to `found` in sorted order, stopping one
// past the limit so the caller can tell that there were more, or once it
// has read `budget` entries.
void collect(const fs::path &folder, const fs::path &skipped, JavaFiles &found, std::size_t &budget)
{
    // A folder that cannot be read sets the error and ends its loop, so the walk goes on without
    // it.
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Tested only when another entry is there, so a tree with exactly as many entries as the
        // budget is not marked as cut. Hidden entries use up budget as well.
        if (budget == 0) {
            found.walkCut = true;
            break;
        }
        --budget;
        if (!isHidden(it->path()))
            entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry &entry : entries) {
        if (found.files.size() > maxJavaFiles)
            return;
        // A link to a folder is not entered, so links that form a circle cannot trap the walk. A
        // link to a regular file is taken if its name fits.
        if (entry.is_symlink(error) || !entry.is_directory(error)) {
            // After the budget has run out, the entries already read still give their files here;
            // only further folders are left out.
            if (isJavaSource(entry.path().filename().native()) && entry.is_regular_file(error))
                found.files.push_back(entry.path().native());
        } else if (!found.walkCut && entry.path() != skipped) {
            collect(entry.path(), skipped, found, budget);
        }
    }
}

} // namespace

std::string declaredPackage(std::string_view source)
{
    // A UTF-8 byte order mark would otherwise count as part of an identifier and hide the keyword
    // behind it.
    if (source.starts_with("\xEF\xBB\xBF"))
        source.remove_prefix(3);
    std::size_t at = skipBlanks(source, 0);
    // The second test refuses longer words such as "packages", whose end lies past the seven
    // letters.
    if (source.substr(at, 7) != "package" || identifierEnd(source, at) != at + 7)
        return {};
    std::string name;
    at = skipBlanks(source, at + 7);
    // Blanks and comments may stand around each dot, so "a . b ;" gives "a.b". A missing part or
    // any other character before the semicolon gives no package at all.
    for (;;) {
        const std::size_t end = identifierEnd(source, at);
        if (end == at)
            return {};
        name.append(source.substr(at, end - at));
        at = skipBlanks(source, end);
        if (at < source.size() && source[at] == ';')
            return name;
        if (at >= source.size() || source[at] != '.')
            return {};
        name += '.';
        at = skipBlanks(source, at + 1);
    }
}

bool isJavaIdentifier(std::string_view name)
{
    // "2Main" fails on its first character, "My-App" because the identifier ends at the hyphen.
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
           identifierEnd(name, 0) == name.size();
}

SourceRoot sourceRootOf(std::string_view fileName, std::string_view text)
{
    const fs::path file = fs::absolute(fs::path(fileName)).lexically_normal();
    const fs::path folder = file.parent_path();
    SourceRoot result;
    result.package = declaredPackage(text);
    fs::path root = folder;
    std::string packagePath;
    // Each part of the package, from the last, must name the folder it is in.
    bool matches = true;
    // With /w/src/a/b/Main.java and a.b, the first round matches "b" and climbs to /w/src/a, the
    // second matches "a" and climbs to /w/src, leaving "a/b/" as the package path. Without a
    // package the loop does not run and the file's folder is the root.
    for (std::size_t end = result.package.size(); matches && end > 0;) {
        const std::size_t dot = result.package.rfind('.', end - 1);
        const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
        const std::string part = result.package.substr(start, end - start);
        matches = root != root.root_path() && root.filename().native() == part;
        packagePath.insert(0, part + "/");
        root = root.parent_path();
        end = dot == std::string::npos ? 0 : dot;
    }
    const std::string name = file.filename().native();
    if (!matches) {
        result.note = file.native() + ": its package " + result.package +
                      " does not match the folders it is in, so its own folder " + folder.native() +
                      " is taken as the source root.";
        // The loop has already climbed and collected parts before it met the mismatch, so both are
        // set back.
        root = folder;
        packagePath.clear();
    }
    result.root = root.native();
    result.fromRoot = packagePath + name;
    return result;
}

bool isJavaSource(std::string_view name)
{
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept. The length test refuses a
    // file called just ".java".
    const std::string_view last = name.substr(name.rfind('/') + 1);
    return last.size() > 5 && last.ends_with(".java");
}

bool isUnderRoot(std::string_view fileName, std::string_view root)
{
    const std::string file = fs::absolute(fs::path(fileName)).lexically_normal().native();
    const std::string folder = fs::path(root).lexically_normal().native();
    // The slash test keeps /w/srcgen/A.java from counting as under /w/src. A root that ends in a
    // slash, such as "/", needs no such test. Only the file is made absolute, so the root must
    // already be.
    return file.starts_with(folder) &&
           (folder.ends_with('/') || (file.size() > folder.size() && file[folder.size()] == '/'));
}

JavaFiles javaFilesUnder(const std::string &root, std::string_view outputDirectory, std::size_t entries)
{
    JavaFiles result;
    fs::path skip = outputDirectory.empty() ? fs::path() : (fs::path(root) / outputDirectory).lexically_normal();
    // A trailing slash leaves an empty last part, and "/w/out/" would not equal the entry "/w/out"
    // that the walk meets. An output directory that is the root itself does not stop the walk, as
    // only entries below the root are compared.
    if (!skip.has_filename())
        skip = skip.parent_path();
    collect(fs::path(root), skip, result, entries);
    // collect stops at one file past the limit; that extra file only shows that there are more and
    // is dropped.
    if (result.files.size() > maxJavaFiles) {
        result.files.pop_back();
        result.more = true;
    }
    return result;
}

std::string moreJavaFilesText(std::string_view root)
{
    // The figures are plain text and do not follow maxJavaFiles, so a change of that limit has to
    // be made here too.
    return "More than 10,000 Java files under " + std::string(root) + ": only the first 10,000 are compiled.";
}

std::string walkCutText(std::string_view root)
{
    // The figure is fixed text here as well, whatever number of entries javaFilesUnder was given.
    return std::string(root) +
           " holds more than 100,000 files and folders: only the Java files found among the first 100,000 are compiled.";
}

} // namespace kestova
