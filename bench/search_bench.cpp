// Replace All and Find Next on big documents, as the dialogs' buttons run
// them, each against the floor of handing the same text to a bare editor
// in one SCI_SETTEXT. Prints the best of three runs of each.
#include "editor/ui/Childwin.h"
#include "search/ui/FindReplace.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "benchutil.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <string>

namespace {

// `lines` Java-like lines of 50 bytes, each holding `word` once.
std::string javaLines(long lines, const char *word)
{
    constexpr std::size_t width = 50;
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * width + 16);
    for (long i = 0; i < lines; ++i) {
        std::string line = "    private int field" + std::to_string(i) + " = " + word + " * 31 + 7;";
        // With "value" and a six-digit number the text takes 21 + 6 + 18 = 45 bytes, so this pads
        // to 49 and never cuts; the newline makes 50.
        line.resize(width - 1, ' ');
        text += line;
        text += '\n';
    }
    return text;
}

// Only `measured` is timed. `prepare` runs before each of the three, since a replace leaves no
// matches for the next run.
double bestOfThree(const std::function<void()> &prepare, const std::function<void()> &measured)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        prepare();
        const auto t = std::chrono::steady_clock::now();
        measured();
        best = std::min(best, benchElapsedMs(t));
    }
    return best;
}

double setTextFloor(const std::string &text)
{
    QsciScintilla *bare = nullptr;
    // Each run gets a new editor, so none pays for discarding the previous text; the first delete
    // acts on null.
    const double ms = bestOfThree([&] { delete bare; bare = new QsciScintilla; },
                                  [&] { bare->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str()); });
    delete bare;
    return ms;
}

void fill(TRichEdit &edit, const std::string &text)
{
    edit.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
    // Setting the text is itself undoable, so without this the undo history would carry the big
    // texts from run to run.
    edit.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    edit.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    // The caret goes back to the start, so that a search begins there in each run.
    edit.SetSelection(0, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Replace All ends with its beep, as it does for the user.
    QtPrompts prompts;
    TMDIChild window(prompts);
    window.resize(533, 297);
    window.show();
    TRichEdit &edit = *window.RichEdit1;

    const std::string tenMb = javaLines(200'000, "value");
    // One match per line, so 200,000 newlines give the expected count; it is not what the replace
    // reported.
    const std::size_t matches = static_cast<std::size_t>(std::count(tenMb.begin(), tenMb.end(), '\n'));
    const double replaceFloor = setTextFloor(tenMb);
    const double replaceAll = bestOfThree(
        [&] { fill(edit, tenMb); },
        [&] { ReplaceStep(&window, QStringLiteral("VALUE"), QStringLiteral("amount"), false, true, prompts); });
    // The pattern is upper case and the text lower, so this holds only if case was ignored.
    // "amount" does not contain "value", so any hit is a missed match.
    const bool replacedAll = edit.Bytes().find("value") == std::string_view::npos;

    std::string fiftyMb = javaLines(1'000'000, "value");
    // The only match is the last line, so the search must cross all 50,000,000 bytes before it.
    fiftyMb += "needle\n";
    const double findFloor = setTextFloor(fiftyMb);
    bool found = false;
    const double findNext = bestOfThree([&] { fill(edit, fiftyMb); },
                                        [&] { found = FindStep(&window, QStringLiteral("NEEDLE"), false, prompts); });
    // "needle\n" is 7 bytes, so the selection must start at 50,000,007 - 7 = 50,000,000.
    const bool atEnd = found && edit.SelStart() == static_cast<long long>(fiftyMb.size() - 7);

    edit.SetModified(false);
    std::printf("search replace_all_ms=%.1f floor10_ms=%.1f matches=%zu size10=%zu ok10=%d\n", replaceAll,
                replaceFloor, matches, tenMb.size(), replacedAll ? 1 : 0);
    std::printf("search find_next_ms=%.2f floor50_ms=%.1f size50=%zu ok50=%d\n", findNext, findFloor, fiftyMb.size(),
                atEnd ? 1 : 0);
    return replacedAll && atEnd ? 0 : 1;
}
