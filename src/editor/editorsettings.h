#pragma once
#include <string>
#include <string_view>

namespace kestova {

class SettingValues;

// The editor's own choices, kept in the settings file's [Editor] section
// after the two sections the program has always written.
struct EditorSettings {
    static constexpr int maxTabWidth = 16;

    bool highlighting = true;
    bool lineNumbers = true;
    int tabWidth = 4;
    bool indentWithTabs = false;
    // The editor windows open at Exit are opened again at the next start.
    bool reopenFiles = true;
    // The compile's verdict comes in a box; else in its window's status bar
    // and caption only.
    bool verdictBox = true;
    // Compile and Compile All first save every changed editor window of
    // the program (its files under the same source root); else Compile asks.
    bool saveBeforeCompile = true;
    // Compiles go to the JDK's compiler kept running in a helper.
    bool residentCompiler = true;
    // Java sources are checked for errors while they are typed.
    bool checkWhileTyping = true;
    // Words javac gets after the Java options' switches ([Build] section).
    std::string moreSwitches{};

    bool operator==(const EditorSettings &) const = default;
};

// A value out of its range gives the default: a switch is 0 or 1, a tab
// width 1 to maxTabWidth.
EditorSettings editorSettingsFrom(const SettingValues &values);
void storeEditorSettings(SettingValues &values, const EditorSettings &settings);

// Whether a stored font face is one the user never chose: the face new
// documents and a new settings file start with.
bool isUnchosenFace(std::string_view face);

} // namespace kestova
