/*
 * Loads the program's settings from profile text and writes them back, driven by one constant
 * table with a row for each setting. Reading looks up every row's section and key and keeps the
 * text found, or nothing, in the slot of the same index; the getters fall back on the row's
 * default. Changes stay in memory until writeSettings hands the whole set to the file in one call.
 * Table and slots share the enum's index, so the order of the rows matters.
 */
#include "settings/settings.h"

#include "settings/profile.h"

#include <vector>

namespace kestova {
namespace {

// The kind decides which getter writeSettings calls, and so which of the two defaults counts. Keys
// need to be unique only within their section: Files stands under both Session and Recent.
constexpr SettingDef table[] = {
    {Setting::Height, "Setup", "Height", SettingKind::Integer, "", 298},
    {Setting::Width, "Setup", "Width", SettingKind::Integer, "", 435},
    {Setting::Left, "Setup", "Left", SettingKind::Integer, "", 195},
    {Setting::Top, "Setup", "Top", SettingKind::Integer, "", 110},
    {Setting::FontName, "Setup", "FontName", SettingKind::Text, "System", 0},
    {Setting::FontSize, "Setup", "FontSize", SettingKind::Integer, "", 10},
    {Setting::LastFileName, "Setup", "LastFileName", SettingKind::Text, "", 0},
    {Setting::CompilerPath, "Options", "CompilerPath", SettingKind::Text, "", 0},
    {Setting::DirectoryPath, "Options", "DirectoryPath", SettingKind::Text, "", 0},
    {Setting::ClassPath, "Options", "ClassPath", SettingKind::Text, "", 0},
    {Setting::Browser, "Options", "Browser", SettingKind::Text, "", 0},
    {Setting::Interpreter, "Options", "Interpreter", SettingKind::Text, "", 0},
    {Setting::CompilerOptions, "Options", "CompilerOptions", SettingKind::Text, "", 0},
    // The editor's own choices; editorsettings.h reads them.
    {Setting::Highlighting, "Editor", "Highlighting", SettingKind::Integer, "", 1},
    {Setting::LineNumbers, "Editor", "LineNumbers", SettingKind::Integer, "", 1},
    {Setting::TabWidth, "Editor", "TabWidth", SettingKind::Integer, "", 4},
    {Setting::IndentWithTabs, "Editor", "IndentWithTabs", SettingKind::Integer, "", 0},
    {Setting::ReopenFiles, "Editor", "ReopenFiles", SettingKind::Integer, "", 1},
    {Setting::VerdictBox, "Editor", "VerdictBox", SettingKind::Integer, "", 1},
    // How much of a run's output its window keeps; runplan.h reads it.
    {Setting::MaxRunOutputMB, "Editor", "MaxRunOutputMB", SettingKind::Integer, "", 256},
    // Compile and Compile All save the program's changed files first.
    {Setting::SaveBeforeCompile, "Editor", "SaveBeforeCompile", SettingKind::Integer, "", 1},
    // Compiles go to a compiler kept running; editorsettings.h reads it.
    {Setting::ResidentCompiler, "Editor", "ResidentCompiler", SettingKind::Integer, "", 1},
    {Setting::CheckWhileTyping, "Editor", "CheckWhileTyping", SettingKind::Integer, "", 1},
    // Words javac gets after the Java options' switches, as a shell splits them.
    {Setting::MoreSwitches, "Build", "MoreSwitches", SettingKind::Text, "", 0},
    // The editor windows open at Exit, and the files opened last, newest
    // first: words as a shell splits them (sessionlists.h).
    {Setting::SessionFiles, "Session", "Files", SettingKind::Text, "", 0},
    {Setting::RecentFiles, "Recent", "Files", SettingKind::Text, "", 0},
    // The test cases' choices; testsettings.h reads them.
    {Setting::TimeLimit, "Tests", "TimeLimit", SettingKind::Integer, "", 5},
    {Setting::ExactCompare, "Tests", "ExactCompare", SettingKind::Integer, "", 0},
    // Empty: Debian's junit5 package's launcher.
    {Setting::JUnitJar, "Tests", "JUnitJar", SettingKind::Text, "", 0},
};
// The array takes its length from its rows, so a forgotten row shows up here. settingCount is
// derived from JUnitJar, which therefore has to stay the last value of Setting.
static_assert(std::size(table) == settingCount, "one row for every setting");

// Swapping the Height and Width rows would put id 1 at index 0 and give false, which stops the
// build before settingDef can return another setting's row.
constexpr bool rowsInEnumOrder()
{
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    return true;
}
static_assert(rowsInEnumOrder(), "the table's rows follow the order of Setting");

// Runs from 0 for Height to 28 for JUnitJar and indexes both the table and m_stored, without a
// range check.
std::size_t indexOf(Setting setting) { return static_cast<std::size_t>(setting); }

} // namespace

std::span<const SettingDef> settingTable() { return table; }

const SettingDef &settingDef(Setting setting) { return table[indexOf(setting)]; }

SettingValues SettingValues::fromText(std::string_view profileText)
{
    SettingValues values;
    for (const SettingDef &def : table)
        values.m_stored[indexOf(def.id)] = profileLookup(profileText, def.section, def.key);
    return values;
}

int SettingValues::integer(Setting setting) const
{
    const auto &stored = m_stored[indexOf(setting)];
    // An absent value goes in as empty text, so a missing integer takes the same path to the
    // default as an unreadable one.
    return profileInteger(stored.value_or(std::string()), settingDef(setting).integerDefault);
}

std::string SettingValues::text(Setting setting) const
{
    const auto &stored = m_stored[indexOf(setting)];
    // Only an absent text gets the default: a FontName stored as empty comes back empty, not as
    // System.
    return stored ? *stored : std::string(settingDef(setting).textDefault);
}

void SettingValues::set(Setting setting, int value) { m_stored[indexOf(setting)] = std::to_string(value); }

void SettingValues::set(Setting setting, std::string value) { m_stored[indexOf(setting)] = std::move(value); }

SettingValues readSettings(const ProfileFile &file) { return SettingValues::fromText(file.text()); }

void writeSettings(ProfileFile &file, const SettingValues &values)
{
    std::vector<std::string> texts;
    std::vector<ProfileEntry> entries;
    texts.reserve(settingCount);
    // Integers are written from their parsed value, so an unreadable TabWidth goes out as 4, and
    // settings absent from the file gain their defaults.
    for (const SettingDef &def : table)
        texts.push_back(def.kind == SettingKind::Integer ? std::to_string(values.integer(def.id))
                                                         : values.text(def.id));
    // Starts only once texts is complete, so no string can move while an entry may refer to it.
    for (const SettingDef &def : table)
        entries.push_back({def.section, def.key, texts[indexOf(def.id)]});
    file.write(entries);
}

} // namespace kestova
