/*
 * Holds the menu bar and the tool bar as constant tables, from which the main window builds its
 * actions and buttons. A menu row and a button meet in their Command value: menuItemOf() finds the
 * row whose words a button borrows. The list of child-dependent commands refers to rows of either
 * kind by object name, so a renamed row must be renamed there too. The tables have static storage,
 * so the spans and views handed out stay valid for the whole run.
 */
#include "app/commands.h"

#include <stdexcept>

namespace kestova {
namespace {

// The items of each menu in their order; a new command's row goes after the
// items its menu already has.
constexpr MenuItemDef fileItems[] = {
    {"FileNewItem", "&New", "Create a new file", Command::FileNew, "Ctrl+N"},
    {"FileOpenItem", "&Open", "Open an existing file", Command::FileOpen, "Ctrl+O"},
    {"FileCloseItem", "&Close", "Close current file", Command::FileClose, "Ctrl+W"},
    {"FileSaveItem", "&Save", "Save current file", Command::FileSave, "Ctrl+S"},
    {"FileSaveAsItem", "Save &As...", "Save current file as...", Command::FileSaveAs, "Ctrl+Shift+S"},
    {"N1", "-", "", std::nullopt},
    {"FileExitItem", "E&xit", "Exit the application", Command::FileExit, "Ctrl+Q"},
};
// Separators have names of their own, numbered on from the File menu's N1. The main window keeps
// its actions in a map by name, where a second row of the same name would push out the first.
constexpr MenuItemDef editItems[] = {
    {"CutItem", "Cu&t", "Cut to clipboard", Command::Cut, "Ctrl+X"},
    {"CopyItem", "&Copy", "Copy to clipboard", Command::Copy, "Ctrl+C"},
    {"PasteItem", "&Paste", "Paste from clipboard", Command::Paste, "Ctrl+V"},
    {"N2", "-", "", std::nullopt},
    {"SearchItem", "Search", "Search for text", Command::Search, "Ctrl+F"},
    {"ReplaceItem", "Replace", "Replace text", Command::Replace, "Ctrl+H"},
    {"N3", "-", "", std::nullopt},
    {"FontItem", "&Font", "Change Font", Command::Font},
    {"N4", "-", "", std::nullopt},
    {"UndoItem", "Undo", "Undo the last change", Command::Undo, "Ctrl+Z"},
    {"RedoItem", "Redo", "Redo the last change undone", Command::Redo, "Ctrl+Shift+Z; Ctrl+Y"},
    {"SelectAllItem", "Select All", "Select the whole text", Command::SelectAll, "Ctrl+A"},
    {"N5", "-", "", std::nullopt},
    {"GoToLineItem", "Go to Line...", "Go to a line of the text", Command::GoToLine, "Ctrl+G"},
    {"FindNextItem", "Find Next", "Find the search text again", Command::FindNext, "F3"},
    {"N6", "-", "", std::nullopt},
    {"EditorOptionsItem", "Editor Options...", "Change editor options", Command::EditorOptions},
};
// The two error items are missing from the child-dependent list on purpose of their rule: they
// depend on whether there are messages to walk, which TMainForm::UpdateMenuItems() finds out
// itself.
constexpr MenuItemDef javaItems[] = {
    {"CompileItem", "Compile", "Compile Java Code", Command::Compile, "Ctrl+F9; F9"},
    {"JavaOptions1", "Java Options", "Java Options", Command::JavaOptions},
    {"JavaErrorSeparator", "-", "", std::nullopt},
    {"NextErrorItem", "Next Error", "Go to the next compiler message", Command::NextError, "F8"},
    {"PreviousErrorItem", "Previous Error", "Go to the previous compiler message", Command::PreviousError, "Shift+F8"},
    {"CompileAllSeparator", "-", "", std::nullopt},
    {"CompileAllItem", "Compile All", "Compile every Java file of the program", Command::CompileAll, "Shift+F9"},
};
// The rows below RunSeparator are not in the child-dependent list. UpdateMenuItems() sets Stop,
// Run in Output Window, Test Cases and Run Tests by name, and leaves Interactions enabled without
// any window open.
constexpr MenuItemDef runItems[] = {
    {"BrowserItem", "Browser", "", Command::Browser},
    {"InterpreterItem", "Interpreter", "", Command::Interpreter},
    {"RunSeparator", "-", "", std::nullopt},
    {"RunInOutputWindowItem", "Run in Output Window", "Run the class in an output window", Command::RunInOutputWindow,
     "F5"},
    {"StopItem", "Stop", "Stop the running program or compile", Command::Stop, "Ctrl+F2"},
    {"InteractionsSeparator", "-", "", std::nullopt},
    {"InteractionsItem", "Interactions", "Try Java statements and expressions", Command::Interactions, "F6"},
    {"TestCasesItem", "Test Cases", "Run the program against its test cases", Command::TestCases, "F7"},
    {"RunTestsSeparator", "-", "", std::nullopt},
    {"RunTestsItem", "Run Tests", "Run the JUnit tests of the active file or of its program", Command::RunTests,
     "Ctrl+F7"},
};
// While child windows exist, fillWindowList() adds a separator and one entry for each of them
// below these rows.
constexpr MenuItemDef windowItems[] = {
    {"WindowCascadeItem", "&Cascade", "Arrange windows to overlap", Command::WindowCascade},
    {"WindowTileItem", "&Tile", "Arrange windows without overlap", Command::WindowTile},
    {"WindowArrangeItem", "&Arrange Icons", "Arrange window icons at bottom of main window", Command::WindowArrange},
    {"WindowMinimizeItem", "&Minimize All", "Minimize all windows", Command::WindowMinimize},
};
constexpr MenuItemDef helpItems[] = {
    {"HelpAboutItem", "&About", "", Command::HelpAbout},
};

// The first column is a key as well: the main window looks up "File1" and "Window1" to add entries
// at run time.
constexpr MenuDef menus[] = {
    {"File1", "&File", "File related commands", fileItems},
    {"Edit1", "&Edit", "", editItems},
    // Alt+J and Alt+R open these two, as Alt and the underlined letter open the others.
    {"Java1", "&Java", "", javaItems},
    {"Run1", "&Run", "", runItems},
    {"Window1", "&Window", "Window related commands such as Tile and Cascade", windowItems},
    {"Help1", "&Help", "Help topics", helpItems},
};

// Left edge and width place a button, not the order of the rows: Compile ends at 320 + 25 = 345,
// where Run begins.
constexpr ButtonDef buttons[] = {
    {"NewBtn", "New|", "new", Command::FileNew, 3, 25},
    {"OpenBtn", "Open|", "open", Command::FileOpen, 28, 25},
    {"SaveBtn", "Save|", "save", Command::FileSave, 52, 25},
    {"CutBtn", "Cut|", "cut", Command::Cut, 87, 25},
    {"CopyBtn", "Copy|", "copy", Command::Copy, 111, 25},
    {"PasteBtn", "Paste|", "paste", Command::Paste, 135, 25},
    {"SearchBtn", "Search|", "search", Command::Search, 170, 25},
    {"ReplaceBtn", "Replace|", "replace", Command::Replace, 195, 25},
    {"BrowserBtn", "Browser|", "browser", Command::Browser, 232, 23},
    {"InterpreterBtn", "Interpreter|", "interpreter", Command::Interpreter, 255, 25},
    {"CompileBtn", "Compile|", "compile", Command::Compile, 320, 25},
    {"ExitBtn", "Exit|", "exit", Command::FileExit, 400, 25},
    // Beside the Compile button, though it follows the design's twelve here.
    {"RunBtn", "Run|", "run", Command::RunInOutputWindow, 345, 25},
};

// Each name must match a row above exactly, since UpdateMenuItems() takes one that is no menu item
// for a button.
constexpr std::string_view enabledWithChildren[] = {
    "FileCloseItem", "FileSaveItem", "FileSaveAsItem", "CutItem", "CopyItem", "PasteItem",
    "FontItem", "SearchItem", "ReplaceItem", "CompileItem", "BrowserItem", "InterpreterItem",
    "SaveBtn", "CutBtn", "CopyBtn", "PasteBtn", "SearchBtn", "ReplaceBtn", "CompileBtn",
    "BrowserBtn", "InterpreterBtn",
    "WindowCascadeItem", "WindowTileItem", "WindowArrangeItem", "WindowMinimizeItem",
};

} // namespace

std::span<const MenuDef> mainMenu() { return menus; }
std::span<const ButtonDef> toolBar() { return buttons; }
std::span<const std::string_view> childDependentCommands() { return enabledWithChildren; }

const MenuItemDef &menuItemOf(Command command)
{
    // A separator's command is empty and equals no value, so it can never be the row returned.
    for (const auto &menu : menus)
        for (const auto &item : menu.items)
            if (item.command == command)
                return item;
    // The tool bar asks for the item of each button while the main window is built, so a button's
    // command without a row shows at start.
    throw std::logic_error("a command without a menu item");
}

std::string_view hintShortPart(std::string_view hint)
{
    // Without a bar find() gives npos, and substr() then takes the whole text.
    return hint.substr(0, hint.find('|'));
}

std::string_view hintLongPart(std::string_view hint)
{
    const auto bar = hint.find('|');
    // For "New|" bar + 1 equals the size, which substr() allows and answers with an empty text.
    return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

} // namespace kestova
