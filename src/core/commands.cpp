/*
 * Holds the main menu, the tool bar and the list of commands that depend on child windows as
 * constant tables, and hands them out as spans. The tables refer to each other by name: a button
 * names the menu item it belongs to, and the dependent list names items and buttons alike. Two
 * small functions split a hint text at its first bar.
 */
#include "commands.h"

namespace kestova {
namespace {

constexpr MenuItemDef fileItems[] = {
    {"FileNewItem", "&New", "Create a new file"},
    {"FileOpenItem", "&Open", "Open an existing file"},
    {"FileCloseItem", "&Close", "Close current file"},
    {"FileSaveItem", "&Save", "Save current file"},
    {"FileSaveAsItem", "Save &As...", "Save current file as..."},
    {"N1", "-", ""},
    {"FileExitItem", "E&xit", "Exit the application"},
};
constexpr MenuItemDef editItems[] = {
    {"CutItem", "Cu&t", "Cut to clipboard"},
    {"CopyItem", "&Copy", "Copy to clipboard"},
    {"PasteItem", "&Paste", "Paste from clipboard"},
    {"N2", "-", ""},
    {"SearchItem", "Search", "Search for text"},
    {"ReplaceItem", "Replace", "Replace text"},
    {"N3", "-", ""},
    {"FontItem", "&Font", "Change Font"},
};
constexpr MenuItemDef javaItems[] = {
    {"CompileItem", "Compile", "Compile Java Code"},
    {"JavaOptions1", "Java Options", "Java Options"},
};
constexpr MenuItemDef runItems[] = {
    {"BrowserItem", "Browser", ""},
    {"InterpreterItem", "Interpreter", ""},
};
constexpr MenuItemDef windowItems[] = {
    {"WindowCascadeItem", "&Cascade", "Arrange windows to overlap"},
    {"WindowTileItem", "&Tile", "Arrange windows without overlap"},
    {"WindowArrangeItem", "&Arrange Icons", "Arrange window icons at bottom of main window"},
    {"WindowMinimizeItem", "&Minimize All", "Minimize all windows"},
};
constexpr MenuItemDef helpItems[] = {
    {"HelpAboutItem", "&About", ""},
};

// The item arrays must be defined before this table, and a new one reaches mainMenu() only once it
// is named here.
constexpr MenuDef menus[] = {
    {"File1", "&File", "File related commands", fileItems},
    {"Edit1", "&Edit", "", editItems},
    {"Java1", "Java", "", javaItems},
    {"Run1", "Run", "", runItems},
    {"Window1", "&Window", "Window related commands such as Tile and Cascade", windowItems},
    {"Help1", "&Help", "Help topics", helpItems},
};

// The fourth value must match an item name in the menu tables above. A hint ending in a bar has
// only a short part: "New|" splits into "New" and nothing.
constexpr ButtonDef buttons[] = {
    {"NewBtn", "New|", "new", "FileNewItem", 3, 25},
    {"OpenBtn", "Open|", "open", "FileOpenItem", 28, 25},
    {"SaveBtn", "Save|", "save", "FileSaveItem", 52, 25},
    {"CutBtn", "Cut|", "cut", "CutItem", 87, 25},
    {"CopyBtn", "Copy|", "copy", "CopyItem", 111, 25},
    {"PasteBtn", "Paste|", "paste", "PasteItem", 135, 25},
    {"SearchBtn", "Search|", "search", "SearchItem", 170, 25},
    {"ReplaceBtn", "Replace|", "replace", "ReplaceItem", 195, 25},
    {"BrowserBtn", "Browser|", "browser", "BrowserItem", 232, 23},
    {"InterpreterBtn", "Interpreter|", "interpreter", "InterpreterItem", 255, 25},
    {"CompileBtn", "Compile|", "compile", "CompileItem", 320, 25},
    {"ExitBtn", "Exit|", "exit", "FileExitItem", 400, 25},
};

// Matched by text alone, so renaming an item or button above means renaming it here too. Each
// button listed has its menu item listed as well, which keeps the pair in step.
constexpr std::string_view enabledWithChildren[] = {
    "FileCloseItem", "FileSaveItem", "FileSaveAsItem", "CutItem", "CopyItem", "PasteItem",
    "FontItem", "SearchItem", "ReplaceItem", "CompileItem", "BrowserItem", "InterpreterItem",
    "SaveBtn", "CutBtn", "CopyBtn", "PasteBtn", "SearchBtn", "ReplaceBtn", "CompileBtn",
    "BrowserBtn", "InterpreterBtn",
    "WindowCascadeItem", "WindowTileItem", "WindowArrangeItem", "WindowMinimizeItem",
};

} // namespace

// The arrays live as long as the program, so these spans never go stale.
std::span<const MenuDef> mainMenu() { return menus; }
std::span<const ButtonDef> toolBar() { return buttons; }
std::span<const std::string_view> childDependentCommands() { return enabledWithChildren; }

std::string_view hintShortPart(std::string_view hint)
{
    // Without a bar, find gives npos and substr returns the whole hint.
    return hint.substr(0, hint.find('|'));
}

std::string_view hintLongPart(std::string_view hint)
{
    const auto bar = hint.find('|');
    // Without a bar the whole hint serves as the long part too; with the bar last, the result is
    // empty. The view points into the caller's text, which must outlive it.
    return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

} // namespace kestova
