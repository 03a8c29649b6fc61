#pragma once
#include <string_view>

namespace kestova {

class ProfileFile;

// The editor's own choices, kept in the settings file's [Editor] section
// after the two sections the program has always written.
struct EditorSettings {
    static constexpr int maxTabWidth = 16;

    bool highlighting = true;
    bool lineNumbers = true;
    int tabWidth = 4;
    bool indentWithTabs = false;

    bool operator==(const EditorSettings &) const = default;
};

// Each key absent or unreadable gives its default: a switch is 0 or 1, a
// tab width 1 to maxTabWidth.
EditorSettings readEditorSettings(const ProfileFile &file);
// Throws KvError as every settings write does.
void writeEditorSettings(ProfileFile &file, const EditorSettings &settings);

// Whether a stored font face is one the user never chose: the face new
// documents and a new settings file start with.
bool isUnchosenFace(std::string_view face);

} // namespace kestova
