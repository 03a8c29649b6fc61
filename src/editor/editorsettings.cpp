/*
 * Copies the editor's choices between a SettingValues store and an EditorSettings struct, one
 * field at a time. Reading replaces values out of range, so its callers get only usable switches
 * and tab widths; writing checks nothing. A field handled in one direction needs its line in the
 * other, or the choice would not survive a round trip.
 */
#include "editor/editorsettings.h"

#include "settings/profile.h"
#include "settings/settings.h"

namespace kestova {
namespace {

// Any integer but 0 and 1 falls back to the setting's own definition: a stored 7 gives true just
// when integerDefault is 1. The initial values in EditorSettings play no part in this.
bool readSwitch(const SettingValues &values, Setting setting)
{
    const int value = values.integer(setting);
    return value == 0 || value == 1 ? value == 1 : settingDef(setting).integerDefault == 1;
}

} // namespace

EditorSettings editorSettingsFrom(const SettingValues &values)
{
    EditorSettings settings;
    settings.highlighting = readSwitch(values, Setting::Highlighting);
    settings.lineNumbers = readSwitch(values, Setting::LineNumbers);
    // Unlike the switches, a width of 0 or 17 leaves the struct's initial 4 in place.
    if (const int width = values.integer(Setting::TabWidth); width >= 1 && width <= EditorSettings::maxTabWidth)
        settings.tabWidth = width;
    settings.indentWithTabs = readSwitch(values, Setting::IndentWithTabs);
    settings.reopenFiles = readSwitch(values, Setting::ReopenFiles);
    settings.verdictBox = readSwitch(values, Setting::VerdictBox);
    settings.saveBeforeCompile = readSwitch(values, Setting::SaveBeforeCompile);
    settings.residentCompiler = readSwitch(values, Setting::ResidentCompiler);
    settings.checkWhileTyping = readSwitch(values, Setting::CheckWhileTyping);
    settings.moreSwitches = values.text(Setting::MoreSwitches);
    return settings;
}

void storeEditorSettings(SettingValues &values, const EditorSettings &settings)
{
    values.set(Setting::Highlighting, settings.highlighting ? 1 : 0);
    values.set(Setting::LineNumbers, settings.lineNumbers ? 1 : 0);
    values.set(Setting::TabWidth, settings.tabWidth);
    values.set(Setting::IndentWithTabs, settings.indentWithTabs ? 1 : 0);
    values.set(Setting::ReopenFiles, settings.reopenFiles ? 1 : 0);
    values.set(Setting::VerdictBox, settings.verdictBox ? 1 : 0);
    values.set(Setting::SaveBeforeCompile, settings.saveBeforeCompile ? 1 : 0);
    values.set(Setting::ResidentCompiler, settings.residentCompiler ? 1 : 0);
    values.set(Setting::CheckWhileTyping, settings.checkWhileTyping ? 1 : 0);
    values.set(Setting::MoreSwitches, settings.moreSwitches);
}

// TDocumentWindow's constructor sets "System", so another starting face there has to be added here
// too.
bool isUnchosenFace(std::string_view face)
{
    return equalsIgnoringAsciiCase(face, "System") || equalsIgnoringAsciiCase(face, "MS Sans Serif");
}

} // namespace kestova
