#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestova {

class ProfileFile;

// Every setting the program keeps. To add one: a value here and a row in the
// table of settings.cpp. The table's order is the order of the keys in a file
// the program creates; a new section goes after [Setup] and [Options], with
// its rows after theirs.
enum class Setting {
    Height,
    Width,
    Left,
    Top,
    FontName,
    FontSize,
    LastFileName,
    CompilerPath,
    DirectoryPath,
    ClassPath,
    Browser,
    Interpreter,
    CompilerOptions,
    Highlighting,
    LineNumbers,
    TabWidth,
    IndentWithTabs,
    ReopenFiles,
    VerdictBox,
    MaxRunOutputMB,
    SaveBeforeCompile,
    ResidentCompiler,
    CheckWhileTyping,
    MoreSwitches,
    SessionFiles,
    RecentFiles,
    TimeLimit,
    ExactCompare,
    JUnitJar,
};
inline constexpr std::size_t settingCount = static_cast<std::size_t>(Setting::JUnitJar) + 1;

enum class SettingKind { Integer, Text };

struct SettingDef {
    Setting id;
    std::string_view section;
    std::string_view key;
    SettingKind kind;
    std::string_view textDefault; // what a missing text reads as
    int integerDefault;           // what a missing or unreadable integer reads as
};

std::span<const SettingDef> settingTable();
const SettingDef &settingDef(Setting setting);

// The value of every setting of the table: read from the file in one go,
// changed in memory, written back in one go.
class SettingValues {
public:
    // Every setting as `profileText` holds it.
    static SettingValues fromText(std::string_view profileText);

    // The stored integer (profileInteger's rules), or the default.
    int integer(Setting setting) const;
    // The stored text, or the default.
    std::string text(Setting setting) const;

    void set(Setting setting, int value);
    void set(Setting setting, std::string value);

private:
    std::array<std::optional<std::string>, settingCount> m_stored; // none: absent from the file
};

// Every setting read from one reading of the file; defaults when it is absent
// or unreadable.
SettingValues readSettings(const ProfileFile &file);

// Every setting of the table written in one replacement of the file, in the
// table's order. Throws as ProfileFile::write does; the old file then stays whole.
void writeSettings(ProfileFile &file, const SettingValues &values);

} // namespace kestova
