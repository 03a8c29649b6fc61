#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kestova {

// Every command a menu item or a tool-bar button runs. To add one: a value
// here, one row in the menu table of commands.cpp (after the items its menu
// already has), and its handler in TMainForm::handler(), whose switch the
// compiler checks for a missing value (-Wswitch, -Wreturn-type).
enum class Command {
    FileNew,
    FileOpen,
    FileClose,
    FileSave,
    FileSaveAs,
    FileExit,
    Cut,
    Copy,
    Paste,
    Search,
    Replace,
    Font,
    Compile,
    JavaOptions,
    Browser,
    Interpreter,
    WindowCascade,
    WindowTile,
    WindowArrange,
    WindowMinimize,
    HelpAbout,
    NextError,
    PreviousError,
    RunInOutputWindow,
    Stop,
    Undo,
    Redo,
    SelectAll,
    GoToLine,
    FindNext,
    EditorOptions,
    TestCases,
    Interactions,
    CompileAll,
    RunTests,
};
inline constexpr std::size_t commandCount = static_cast<std::size_t>(Command::RunTests) + 1;

// One entry of the menu bar: an item, or a separator when caption is "-".
struct MenuItemDef {
    std::string_view name;    // object name
    std::string_view caption; // '&' marks the access key
    std::string_view hint;    // empty when the item has none
    std::optional<Command> command; // none for a separator
    // Keys that run it, as QKeySequence reads them ("Shift+F8"), "; " between
    // several ("Ctrl+F9; F9"), the first being the one the menu shows; empty for none.
    std::string_view shortcut = {};
};

struct MenuDef {
    std::string_view name;
    std::string_view caption;
    std::string_view hint;
    std::span<const MenuItemDef> items;
};

struct ButtonDef {
    std::string_view name;
    std::string_view hint;    // "New|": short part "New", long part empty
    std::string_view picture; // file name of the picture, without extension
    Command command;          // the command it runs, the same as its menu item's
    int left;                 // left edge on the tool bar, in pixels
    int width;
};

std::span<const MenuDef> mainMenu();
std::span<const ButtonDef> toolBar();

// The menu item that runs `command`.
const MenuItemDef &menuItemOf(Command command);

// The 25 commands enabled exactly while at least one MDI child is open,
// in the order the rule sets them.
std::span<const std::string_view> childDependentCommands();

// A hint's short part (before the first '|') and long part (after it);
// without '|' the hint serves as both.
std::string_view hintShortPart(std::string_view hint);
std::string_view hintLongPart(std::string_view hint);

// Index in the File menu where the last-file entry goes, after "Save As...".
inline constexpr int lastFileMenuIndex = 5;

} // namespace kestova
