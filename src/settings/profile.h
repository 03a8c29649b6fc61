#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestova {

// The settings file's text rules, apart from any file so that tests and the
// fuzzer can reach them.
//
// A line ends at CR LF, LF or a lone CR. Blanks (space, tab, VT, FF) around a
// line are ignored. A line whose first character is ';' is a comment. A line
// starting with '[' and holding a ']' opens a section named by what stands
// between the '[' and the last ']'. Any other line with an '=' is an entry:
// its key is what stands before the first '=', its value what follows it, both
// without surrounding blanks, and one pair of equal quotes (" or ') around the
// whole value is dropped. Lines before the first section belong to none.
// Sections and keys match without regard to ASCII case; the first matching
// section is the one meant, and within it the first matching key.

// Compares without regard to ASCII case; other bytes must be equal.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The value of `key` in `section`, of any length; nothing when the section or
// the key is absent. A key with nothing after its '=' gives an empty text.
std::optional<std::string> profileLookup(std::string_view text, std::string_view section,
                                         std::string_view key);

// `text` with `key` in `section` set to `value`. An existing entry keeps its
// line (and the key's spelling and line end); only what follows its '=' is
// replaced. A missing key is added after the last entry of its section, a
// missing section at the end. Every other byte stays as it was; added lines
// end in LF.
//
// The stored value always reads back as written, with one exception: a line
// end cannot be stored, so the value is cut at its first CR or LF (a value
// from outside must never add lines or keys). A value that reading would
// change (surrounding blanks, or equal quotes at both ends) is stored inside
// one pair of double quotes, which reading removes again.
//
// Throws std::invalid_argument for a section or key that could not be found
// again once written: one holding CR or LF, with surrounding blanks, a key
// holding '=', or a key starting with ';' or '['.
std::string profileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// A stored integer: a text of more than two characters starting "0x" or "0X"
// is hexadecimal; otherwise, after optional leading spaces, either an optional
// sign and decimal digits within the signed 32-bit range, or "$" and at most
// eight significant hexadecimal digits taken as a 32-bit pattern ("$FFFFFFFF"
// is -1). Anything else, the empty text included, gives `def`.
int profileInteger(std::string_view text, int def);

// Where the settings live: $XDG_CONFIG_HOME/TOLVANE.INI, or
// $HOME/.config/TOLVANE.INI when XDG_CONFIG_HOME is unset, empty or not an
// absolute path (a relative one would move with the current directory).
std::string settingsFilePath();

// One key to set in a settings file.
struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// One settings file on disk. Every read reads the file afresh and every write
// replaces it at once, so nothing is cached between calls and another
// program's changes are seen by the next read.
class ProfileFile {
public:
    // `shownName` is the name that error messages give the file.
    explicit ProfileFile(std::string path, std::string shownName = "TOLVANE.INI");

    const std::string &path() const { return m_path; }

    // A regular file (or a link to one) of that name exists; a directory does not count.
    bool exists() const;

    // The file's bytes; empty when it is absent or cannot be read.
    std::string text() const;

    // `def` when the file, the section or the key is absent or the file cannot be read.
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // `def` also when the stored text is no integer.
    int readInteger(std::string_view section, std::string_view key, int def) const;

    // Sets every entry, in order, as profileWithValue does, from one reading
    // of the file, and replaces the file atomically in one write, creating it
    // and its directory when missing. Throws KvError("Unable to write to " +
    // shownName) when the file cannot be written, or when it exists but cannot
    // be read (rewriting it would lose it); throws as profileWithValue does for
    // a name that cannot be stored. After a throw the old file is whole and
    // none of the entries is in it. A file that already holds every entry
    // as given is not written at all.
    void write(std::span<const ProfileEntry> entries);
    // One entry, as write() sets it.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);

private:
    std::string m_path;
    std::string m_shownName;
};

} // namespace kestova
