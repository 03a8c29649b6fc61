/*
 * Maps the editor's settings to and from integers in one section of the settings file. Reading
 * checks each key by itself, so one bad value costs only its own setting.
 */
#include "editorsettings.h"

#include "profile.h"

namespace kestova {
namespace {

constexpr std::string_view section = "Editor";

bool readSwitch(const ProfileFile &file, std::string_view key, bool def)
{
    // The fallback -1 is neither 0 nor 1, so an absent key ends up at def, just as a stored 2
    // does.
    const int value = file.readInteger(section, key, -1);
    return value == 0 || value == 1 ? value == 1 : def;
}

} // namespace

EditorSettings readEditorSettings(const ProfileFile &file)
{
    const EditorSettings defaults;
    EditorSettings settings;
    settings.highlighting = readSwitch(file, "Highlighting", defaults.highlighting);
    settings.lineNumbers = readSwitch(file, "LineNumbers", defaults.lineNumbers);
    const int tabWidth = file.readInteger(section, "TabWidth", defaults.tabWidth);
    // Out of range means the default, not the nearest limit: 17 gives 4, not 16.
    settings.tabWidth = tabWidth >= 1 && tabWidth <= EditorSettings::maxTabWidth ? tabWidth : defaults.tabWidth;
    settings.indentWithTabs = readSwitch(file, "IndentWithTabs", defaults.indentWithTabs);
    return settings;
}

void writeEditorSettings(ProfileFile &file, const EditorSettings &settings)
{
    file.writeInteger(section, "Highlighting", settings.highlighting ? 1 : 0);
    file.writeInteger(section, "LineNumbers", settings.lineNumbers ? 1 : 0);
    file.writeInteger(section, "TabWidth", settings.tabWidth);
    file.writeInteger(section, "IndentWithTabs", settings.indentWithTabs ? 1 : 0);
}

bool isUnchosenFace(std::string_view face)
{
    // Case is ignored, so "SYSTEM" counts as unchosen too.
    return equalsIgnoringAsciiCase(face, "System") || equalsIgnoringAsciiCase(face, "MS Sans Serif");
}

} // namespace kestova
