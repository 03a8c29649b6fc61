/*
 * Reads and edits INI-style settings text, and wraps those text rules in a class that applies them
 * to a file on disk. Lookup and change both go through locate, which walks the lines with lineFrom
 * and parseLine and reports byte positions in the original text. Changes are spliced in at those
 * positions, so comments, blank lines and unknown entries survive. ProfileFile keeps only a path
 * and a display name: reads load the file and search it, while write loads it once, applies its
 * entries in memory and saves the result only if needed.
 */
#include "settings/profile.h"

#include "base/errors.h"
#include "files/savefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestova {
namespace {

constexpr auto npos = std::string_view::npos;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The result is a view into the same bytes, never a copy; parseLine depends on that to turn a
// pointer difference into a position.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reading drops one pair of equal quotes around a whole value.
bool hasQuotePair(std::string_view value)
{
    return value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
}

struct Line {
    std::size_t end = 0;  // where its line end starts (or the end of the text)
    std::size_t next = 0; // where the next line starts
};

Line lineFrom(std::string_view text, std::size_t begin)
{
    // A plain scan: find_first_of tests every byte against its set one call
    // at a time, many times slower on a multi-megabyte line.
    Line line;
    line.end = begin;
    while (line.end < text.size() && !isLineEnd(text[line.end]))
        ++line.end;
    const bool crlf = line.end + 1 < text.size() && text[line.end] == '\r' && text[line.end + 1] == '\n';
    // CR LF counts as one line end, so next moves by 2 there and by 1 for a lone CR or LF. On a
    // last line without a line end, min holds next at the text's size, equal to end;
    // profileWithValue recognises such a line by that equality.
    line.next = std::min(text.size(), line.end + (crlf ? 2 : 1));
    return line;
}

enum class LineKind { Other, Section, Entry };

// The name is a view into the parsed text and is valid only as long as that text is.
struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name; // the section's or the entry's key
    std::size_t equals = 0; // entries: the position of the '=' in the whole text
};

Parsed parseLine(std::string_view text, std::size_t begin, const Line &line)
{
    const std::string_view body = trimmed(text.substr(begin, line.end - begin));
    if (body.empty() || body.front() == ';')
        return {};
    if (body.front() == '[') {
        const std::size_t close = body.rfind(']');
        // The last bracket closes the name, so a name may itself hold one, and whatever follows it
        // is ignored. A line that opens a bracket without closing it falls through and may still
        // count as an entry.
        if (close != npos)
            return {LineKind::Section, trimmed(body.substr(1, close - 1))};
    }
    const std::size_t eq = body.find('=');
    if (eq == npos)
        return {};
    // The body has lost its leading blanks, so its own offset in the text is added back. For a
    // text of two spaces and then a=1, the body starts at 2 and its '=' is at 1, which gives 3.
    return {LineKind::Entry, trimmed(body.substr(0, eq)),
            static_cast<std::size_t>(body.data() - text.data()) + eq};
}

struct Located {
    bool sectionFound = false;
    bool entryFound = false;
    std::size_t equals = 0;   // the found entry's '='
    Line entry;               // the found entry's line
    Line anchor;              // the section's header or last entry: a new key goes after it
};

// One pass over the lines, ending with the first matching section.
Located locate(std::string_view text, std::string_view section, std::string_view key)
{
    Located found;
    for (std::size_t begin = 0; begin < text.size();) {
        const Line line = lineFrom(text, begin);
        const Parsed parsed = parseLine(text, begin, line);
        begin = line.next;
        if (parsed.kind == LineKind::Section) {
            // The next header of any name ends the search, so a later section repeating the same
            // name is not looked at.
            if (found.sectionFound)
                break;
            if (equalsIgnoringAsciiCase(parsed.name, section)) {
                found.sectionFound = true;
                found.anchor = line;
            }
        } else if (parsed.kind == LineKind::Entry && found.sectionFound) {
            if (equalsIgnoringAsciiCase(parsed.name, key)) {
                found.entryFound = true;
                found.entry = line;
                found.equals = parsed.equals;
                break;
            }
            // Only the header and entries move the anchor. Comments and blank lines after the last
            // entry thus stay below a newly added key.
            found.anchor = line;
        }
    }
    return found;
}

// Refuses names that parseLine would read back differently. A key beginning with ';' would become
// a comment, and one holding '=' would be cut at that sign. Section names may hold '=', since they
// stand between brackets.
void requireStorable(std::string_view name, bool isKey)
{
    bool storable = name.find_first_of("\r\n") == npos && trimmed(name).size() == name.size();
    if (isKey)
        storable = storable && name.find('=') == npos && (name.empty() || (name.front() != ';' && name.front() != '['));
    if (!storable)
        throw std::invalid_argument(std::string("settings ") + (isKey ? "key" : "section") +
                                    " name cannot be stored: \"" + std::string(name) + "\"");
}

std::string storedForm(std::string_view value)
{
    // The cut comes before the quoting test, so the test judges what will really be stored: a
    // value ending in a blank just before a line end still gets its quotes.
    value = value.substr(0, static_cast<std::size_t>(std::find_if(value.begin(), value.end(), isLineEnd) - value.begin()));
    const bool readingWouldChange =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || hasQuotePair(value));
    // A value already in quotes gets a second pair, because reading strips exactly one. A lone
    // quote character is no pair and is stored bare.
    if (readingWouldChange)
        return '"' + std::string(value) + '"';
    return std::string(value);
}

int hexPattern(std::string_view digits, int def)
{
    if (digits.empty())
        return def;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return def;
        // Leading zeros are not counted: 000000001F has two significant digits and gives 31.
        // Stopping at the ninth significant digit also means that the shift below never pushes out
        // a set bit.
        if ((significant > 0 || d != 0) && ++significant > 8)
            return def;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<int>(pattern); // the 32-bit pattern: $FFFFFFFF is -1
}

// The file's bytes. ENOENT or ENOTDIR in `ec` mean there is no such file.
std::optional<std::string> readFileBytes(const std::string &path, std::error_code &ec)
{
    // O_NONBLOCK so that a FIFO put in the file's place cannot stall us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        ec = {errno, std::generic_category()};
        return std::nullopt;
    }
    std::optional<std::string> data;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ec = {errno, std::generic_category()};
    } else if (!S_ISREG(st.st_mode)) {
        // Anything but a regular file is reported with a code that meansNoFile rejects, so write
        // refuses it instead of treating it as absent.
        ec = {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category()};
    } else {
        data.emplace();
        data->reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        // The size from fstat only sets the first reservation. Reading goes on until read returns
        // 0, so a file that grows meanwhile is still taken to its end; a call interrupted by a
        // signal is repeated, and any other error discards the partial data.
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                data->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                ec = {errno, std::generic_category()};
                data.reset();
                break;
            }
        }
    }
    ::close(fd);
    return data;
}

bool meansNoFile(const std::error_code &ec) { return ec.value() == ENOENT || ec.value() == ENOTDIR; }

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Explicit ranges keep the comparison independent of the locale and leave bytes outside A
        // to Z alone.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::optional<std::string> profileLookup(std::string_view text, std::string_view section, std::string_view key)
{
    const Located found = locate(text, section, key);
    if (!found.entryFound)
        return std::nullopt;
    // The value runs from just after the '=' up to the line end, which is left out. Blanks go
    // before the quotes are looked at, so blanks inside the quotes are kept.
    std::string_view value = trimmed(text.substr(found.equals + 1, found.entry.end - found.equals - 1));
    if (hasQuotePair(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string profileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value)
{
    // Both names are checked before anything is built, so a refused name throws without a partial
    // result.
    requireStorable(section, false);
    requireStorable(key, true);
    const std::string stored = storedForm(value);
    const Located found = locate(text, section, key);

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + stored.size() + 8);
    if (found.entryFound) {
        // The copy resumes at the entry's line end, which keeps its CR LF, CR or LF. Blanks around
        // the former value go with it: with the new value 2, "a = 1" becomes "a =2".
        out.append(text.substr(0, found.equals + 1));
        out.append(stored);
        out.append(text.substr(found.entry.end));
    } else if (found.sectionFound) {
        const Line &anchor = found.anchor;
        out.append(text.substr(0, anchor.next));
        if (anchor.next == anchor.end) // the anchor is the last line and has no line end yet
            out.push_back('\n');
        out.append(key).append("=").append(stored).append("\n");
        out.append(text.substr(anchor.next));
    } else {
        out.append(text);
        // A new section is set off by an empty line, after first ending an unfinished last line:
        // a=1 is followed by two LFs and then the header. An empty text starts directly with the
        // header.
        if (!text.empty()) {
            if (!isLineEnd(text.back()))
                out.push_back('\n');
            out.push_back('\n');
        }
        out.append("[").append(section).append("]\n");
        out.append(key).append("=").append(stored).append("\n");
    }
    return out;
}

int profileInteger(std::string_view text, int def)
{
    // Tested before leading spaces are skipped, so " 0x10" is not hexadecimal and gives def, while
    // " $10" gives 16. A bare "0x" also gives def, through the decimal loop.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return hexPattern(text.substr(2), def);
    const std::size_t start = text.find_first_not_of(' ');
    if (start == npos)
        return def;
    text.remove_prefix(start);
    if (text.front() == '$')
        return hexPattern(text.substr(1), def);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return def;
    long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return def;
        magnitude = magnitude * 10 + (c - '0');
        // The limit is 2147483648, the magnitude of INT_MIN, widened before it is negated because
        // an int cannot hold it. Checking after every digit keeps magnitude from overflowing
        // however long the text is. The positive 2147483648 passes here and is refused after the
        // loop.
        if (magnitude > -static_cast<long long>(INT_MIN))
            return def;
    }
    if (!negative && magnitude > INT_MAX)
        return def;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string settingsFilePath()
{
    std::string dir;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) {
            // The password database stands in when HOME is unset or empty. If that gives no
            // directory either, dir stays empty and the result is the bare file name.
            const passwd *pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (home && *home)
            dir = std::string(home) + "/.config";
    }
    if (!dir.empty() && dir.back() != '/')
        dir.push_back('/');
    return dir + "TOLVANE.INI";
}

ProfileFile::ProfileFile(std::string path, std::string shownName)
    : m_path(std::move(path)), m_shownName(std::move(shownName))
{
}

bool ProfileFile::exists() const
{
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProfileFile::text() const
{
    std::error_code ec;
    // The error is dropped here, so an unreadable file looks like an empty one to the read
    // methods. write calls readFileBytes itself because it must tell the two apart.
    return readFileBytes(m_path, ec).value_or(std::string());
}

std::string ProfileFile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    return profileLookup(text(), section, key).value_or(std::string(def));
}

int ProfileFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    // The empty default makes a missing key take the same path as an empty value: profileInteger
    // turns both into def.
    return profileInteger(readString(section, key, ""), def);
}

void ProfileFile::write(std::span<const ProfileEntry> entries)
{
    std::error_code ec;
    std::optional<std::string> old = readFileBytes(m_path, ec);
    // Only a file known to be absent may start from an empty text; after any other read error,
    // saving would replace contents that were never seen.
    if (!old && !meansNoFile(ec))
        throw KvError("Unable to write to " + m_shownName);
    std::string text = old.value_or(std::string());
    // Each entry is applied to the result of the one before, so if a key is given twice the later
    // value stays. A name that cannot be stored throws here, before the disk is touched.
    for (const ProfileEntry &entry : entries)
        text = profileWithValue(text, entry.section, entry.key, entry.value);
    // A file that would come out the same is left alone: replacing it costs
    // a wait for the disk (tenths of a second, seconds on a busy one) at
    // every Exit, for nothing.
    if (old && text == *old)
        return;

    // A directory that cannot be made shows as the write's own failure below.
    if (const auto slash = m_path.rfind('/'); slash != std::string::npos && slash > 0)
        std::filesystem::create_directories(m_path.substr(0, slash), ec);
    // A true result from saveFile means failure. The thrown message carries the shown name, not
    // the full path.
    if (saveFile(m_path, text))
        throw KvError("Unable to write to " + m_shownName);
}

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const ProfileEntry entry{section, key, value};
    // The span covers this one local entry, which lives until write returns.
    write({&entry, 1});
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    // Plain decimal with an optional minus is a form profileInteger accepts over the whole int
    // range, so the number reads back unchanged.
    writeString(section, key, std::to_string(value));
}

} // namespace kestova
