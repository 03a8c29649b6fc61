// The compiler-output parser, on javac 17's own output captured into
// tests/core/javac/ (the sources are in each row's comment), fed whole, cut
// at every byte offset, and with CR LF line ends.
#include "build/javacoutput.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace kestova;

namespace {

std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(KESTOVA_JAVAC_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

char roleLetter(LineRole role)
{
    switch (role) {
    case LineRole::Plain: return 'P';
    case LineRole::Message: return 'M';
    case LineRole::Source: return 'S';
    case LineRole::Caret: return 'C';
    case LineRole::Detail: return 'D';
    case LineRole::Note: return 'N';
    case LineRole::Total: return 'T';
    }
    return '?';
}

// Everything the parser told about one output, in a form that compares whole.
struct Outcome {
    std::string roles;    // one letter a line
    std::string owners;   // per line: the message it belongs to ('0' + index), '-' for none, 'e'/'w' for an unplaced message
    std::vector<std::uint64_t> ends;
    std::vector<Diagnostic> messages;
    long errors = 0, warnings = 0;
};

bool operator==(const Outcome &a, const Outcome &b)
{
    return a.roles == b.roles && a.owners == b.owners && a.ends == b.ends && a.messages == b.messages &&
           a.errors == b.errors && a.warnings == b.warnings;
}

std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    out << o.roles << " " << o.owners << " errors=" << o.errors << " warnings=" << o.warnings << " ends";
    for (const auto end : o.ends)
        out << " " << end;
    for (const auto &m : o.messages)
        out << "\n  " << (m.severity == Severity::Error ? "E " : "W ") << m.file << ":" << m.line << ":" << m.column
            << " [" << m.message << "]";
    return out;
}

Outcome parse(const std::vector<std::string_view> &pieces, const std::string &directory = "/w")
{
    JavacOutputParser parser(directory);
    Outcome o;
    const auto sink = [&](const OutputLine &line) {
        o.roles += roleLetter(line.role);
        o.owners += line.message >= 0                  ? char('0' + line.message)
                    : line.role != LineRole::Message   ? '-'
                    : line.severity == Severity::Error ? 'e'
                                                       : 'w';
        o.ends.push_back(line.end);
    };
    for (const auto piece : pieces)
        parser.feed(piece, sink);
    parser.finish(sink);
    o.messages = parser.messages();
    o.errors = parser.errors();
    o.warnings = parser.warnings();
    return o;
}

std::string withCrLf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct Row {
    const char *file;
    const char *roles;
    const char *owners;
    std::vector<Diagnostic> messages;
    long errors, warnings;
};

const Diagnostic E(std::string file, long line, long column, std::string message)
{
    return {Severity::Error, std::move(file), line, column, std::move(message)};
}

const Diagnostic W(std::string file, long line, long column, std::string message)
{
    return {Severity::Warning, std::move(file), line, column, std::move(message)};
}

const std::vector<Row> &rows()
{
    static const std::vector<Row> table = {
        // Errors in two files: "javac Use.java" where Use calls Helper, whose
        // method misspells length(); javac names the neighbour "./Helper.java".
        {"two_files.txt", "MSCMSCDDT", "00011111-",
         {E("/w/Use.java", 5, 20, "incompatible types: int cannot be converted to String"),
          E("/w/Helper.java", 3, 20,
            "cannot find symbol\nsymbol:   method lenght()\nlocation: variable text of type String")},
         2, 0},
        // The ticked "deprecation" switch: Date.getYear().
        {"deprecation.txt", "MSCT", "000-", {W("/w/Old.java", 4, 26, "[deprecation] getYear() in Date has been deprecated")}, 0, 1},
        // The same without the switch: notes only, no message.
        {"deprecation_note.txt", "NN", "--", {}, 0, 0},
        // -Xlint:all on a raw List, a redundant cast and a Serializable class.
        {"xlint.txt", "MSCDDDMSCDDDMSCDDMSCMSCT", "00000011111122222333444-",
         {W("/w/Raw.java", 3, 5,
            "[rawtypes] found raw type: List\nmissing type arguments for generic class List<E>\n"
            "where E is a type-variable:\n  E extends Object declared in interface List"),
          W("/w/Raw.java", 3, 22,
            "[rawtypes] found raw type: ArrayList\nmissing type arguments for generic class ArrayList<E>\n"
            "where E is a type-variable:\n  E extends Object declared in class ArrayList"),
          W("/w/Raw.java", 5, 18,
            "[unchecked] unchecked call to add(E) as a member of the raw type List\n"
            "where E is a type-variable:\n  E extends Object declared in interface List"),
          W("/w/Raw.java", 6, 17, "[cast] redundant cast to int"),
          W("/w/Raw.java", 2, 8, "[serial] serializable class Raw has no definition of serialVersionUID")},
         0, 5},
        // An absolute name with a blank in its directory stays as printed.
        {"blank_in_name.txt", "MSCDDT", "00000-",
         {E("/tmp/i11cap/with blank/Spaced.java", 3, 9,
            "cannot find symbol\nsymbol:   method undefined()\nlocation: class Spaced")},
         1, 0},
        // Two tabs, then "int x = "text";": javac keeps the tabs under it,
        // and each counts one column, as in the editor.
        {"tab.txt", "MSCT", "000-", {E("/w/Tabbed.java", 3, 11, "incompatible types: String cannot be converted to int")}, 1, 0},
        // A UTF-8 "é" read under LANG=C.
        {"unmappable.txt", "MSCMSCT", "000111-",
         {E("/w/U.java", 2, 20, "unmappable character (0xC3) for encoding US-ASCII"),
          E("/w/U.java", 2, 21, "unmappable character (0xA9) for encoding US-ASCII")},
         2, 0},
        // -source 8: a warning without a place, then an error, notes and totals.
        {"options_warning.txt", "MMSCDDNNTT", "w00000----",
         {E("/w/Mix.java", 4, 13, "cannot find symbol\nsymbol:   variable missing\nlocation: class Mix")}, 1, 1},
        // No such file: an error without a place, then javac's usage lines.
        {"file_not_found.txt", "MPP", "e--", {}, 1, 0},
    };
    return table;
}

} // namespace

TEST(JavacOutput, CapturedOutputs)
{
    for (const auto &row : rows()) {
        const std::string text = fixture(row.file);
        ASSERT_FALSE(text.empty()) << row.file;
        const Outcome got = parse({text});
        EXPECT_EQ(got.roles, row.roles) << row.file << "\n" << got;
        EXPECT_EQ(got.owners, row.owners) << row.file;
        EXPECT_EQ(got.messages, row.messages) << row.file << "\n" << got;
        EXPECT_EQ(got.errors, row.errors) << row.file;
        EXPECT_EQ(got.warnings, row.warnings) << row.file;
        EXPECT_EQ(got.ends.back(), text.size()) << row.file;
    }
}

TEST(JavacOutput, SameOutcomeWhereverTheOutputIsCut)
{
    for (const auto &row : rows()) {
        for (const std::string &text : {fixture(row.file), withCrLf(fixture(row.file))}) {
            const Outcome whole = parse({text});
            EXPECT_EQ(whole.roles, row.roles) << row.file;
            const std::string_view all = text;
            for (std::size_t cut = 0; cut <= all.size(); ++cut)
                ASSERT_EQ(parse({all.substr(0, cut), all.substr(cut)}), whole) << row.file << " cut at " << cut;
            std::vector<std::string_view> bytes;
            for (std::size_t i = 0; i < all.size(); ++i)
                bytes.push_back(all.substr(i, 1));
            EXPECT_EQ(parse(bytes), whole) << row.file << " byte by byte";
        }
    }
}

// What take() hands over, piece by piece, adds up to what feed() tells of
// the whole: the lines that belong to messages, numbered as the whole
// numbers them, with the message each belongs to; the message lines to
// colour; every message as it stands at the end, grouped in runs by file;
// and where each piece's first line ends.
TEST(JavacOutput, TakenPiecesAddUpToTheWhole)
{
    const auto owned = [](std::uint64_t number, long message) {
        return std::to_string(number) + ":" + std::to_string(message) + " ";
    };
    const auto coloured = [](std::uint64_t number, Severity severity) {
        return std::to_string(number) + (severity == Severity::Error ? "e " : "w ");
    };
    // Runs by file; a piece may begin a new run about the same file.
    const auto runsOf = [](const FileRuns &files) {
        std::string text;
        const std::string *last = nullptr;
        for (const FileRun &run : files.runs()) {
            if (!last || *last != run.file)
                text += run.file + ":";
            last = &run.file;
            for (const MessageAt &m : run.messages)
                text += std::to_string(m.index) + "/" + std::to_string(m.line) + ",";
        }
        return text;
    };
    std::vector<std::uint64_t> ends; // of the whole's lines, by number
    const auto taken = [&](const std::vector<std::string_view> &pieces, std::vector<Diagnostic> &messages) {
        JavacOutputParser parser("/w");
        std::string lines, colours;
        FileRuns files;
        std::vector<long> allLines;
        std::vector<std::size_t> heads;
        const auto add = [&](ParsedPiece piece) {
            files.join(std::move(piece.files));
            // Owners as the window finds them: from the message lines' heads.
            for (const std::size_t head : piece.heads)
                heads.push_back(allLines.size() + head);
            allLines.insert(allLines.end(), piece.messageLines.begin(), piece.messageLines.end());
            ASSERT_EQ(piece.colourLines.size(), piece.colours.size());
            for (std::size_t i = 0; i < piece.colourLines.size(); ++i)
                colours += coloured(static_cast<std::uint64_t>(piece.colourLines[i]), piece.colours[i]);
            if (piece.hasLines()) {
                const long first = std::min(piece.messageLines.empty() ? LONG_MAX : piece.messageLines.front(),
                                            piece.colourLines.empty() ? LONG_MAX : piece.colourLines.front());
                EXPECT_EQ(piece.firstNumber, static_cast<std::uint64_t>(first));
                ASSERT_LT(piece.firstNumber, ends.size());
                EXPECT_EQ(piece.firstEnd, ends[piece.firstNumber]);
            }
            ASSERT_LE(piece.firstMessage, messages.size());
            messages.resize(piece.firstMessage);
            for (std::size_t i = 0; i < piece.messages.size(); ++i)
                messages.push_back(piece.messages[i]);
        };
        for (const auto piece : pieces)
            add(parser.take(piece));
        add(parser.takeLast());
        for (std::size_t i = 0; i < allLines.size(); ++i)
            lines += owned(static_cast<std::uint64_t>(allLines[i]),
                           static_cast<long>(std::upper_bound(heads.begin(), heads.end(), i) - heads.begin()) - 1);
        return lines + "| " + colours + "| " + runsOf(files);
    };
    for (const auto &row : rows()) {
        for (const std::string &text : {fixture(row.file), withCrLf(fixture(row.file))}) {
            JavacOutputParser whole("/w");
            std::string expected, colours;
            ends.clear();
            const auto sink = [&](const OutputLine &line) {
                EXPECT_EQ(line.number, ends.size()) << row.file;
                ends.push_back(line.end);
                if (line.message >= 0)
                    expected += owned(line.number, line.message);
                if (line.role == LineRole::Message)
                    colours += coloured(line.number, line.severity);
            };
            whole.feed(text, sink);
            whole.finish(sink);
            FileRuns files;
            for (std::size_t i = 0; i < row.messages.size(); ++i)
                files.add(i, row.messages[i].file, row.messages[i].line);
            expected += "| " + colours + "| " + runsOf(files);
            const std::string_view all = text;
            for (std::size_t cut = 0; cut <= all.size(); ++cut) {
                std::vector<Diagnostic> messages;
                ASSERT_EQ(taken({all.substr(0, cut), all.substr(cut)}, messages), expected) << row.file << " cut at " << cut;
                ASSERT_EQ(messages, row.messages) << row.file << " cut at " << cut;
            }
            std::vector<std::string_view> bytes;
            for (std::size_t i = 0; i < all.size(); ++i)
                bytes.push_back(all.substr(i, 1));
            std::vector<Diagnostic> messages;
            EXPECT_EQ(taken(bytes, messages), expected) << row.file << " byte by byte";
            EXPECT_EQ(messages, row.messages) << row.file << " byte by byte";
        }
    }
}

TEST(JavacOutput, LinesEndAsTheTextControlEndsThem)
{
    // LF, CR LF and a lone CR each end a line; the last line needs no break.
    const Outcome o = parse({"a\nb\r\nc\rd"});
    EXPECT_EQ(o.roles, "PPPP");
    EXPECT_EQ(o.ends, (std::vector<std::uint64_t>{2, 5, 7, 8}));
    EXPECT_EQ(parse({""}).roles, "");
    EXPECT_EQ(parse({"\n\n"}).roles, "PP");
}

TEST(JavacOutput, OddButValidLines)
{
    const std::string caretFarOut(100000, ' ');
    const struct {
        std::string text;
        const char *roles;
        std::vector<Diagnostic> messages;
        std::string directory = "/w";
    } cases[] = {
        // A colon in the file name, and a message that quotes a place.
        {"dir/a:b.java:7: warning: mentions B.java:9: error: here\nx\n ^\n", "MSC",
         {W("/w/dir/a:b.java", 7, 2, "mentions B.java:9: error: here")}},
        // A caret further out than any line's head the parser keeps.
        {"Long.java:1: error: e\n" + std::string(100001, 'x') + "\n" + caretFarOut + "^\n", "MSC",
         {E("/w/Long.java", 1, 100001, "e")}},
        // No caret line: the column stays unknown, the next message starts.
        {"A.java:2: error: first\nsource\nA.java:3: error: second\nsource\n", "MSMS",
         {E("/w/A.java", 2, 0, "first"), E("/w/A.java", 3, 0, "second")}},
        // Without a directory the name stays as printed.
        {"./A.java:2: error: e\ns\n^\n", "MSC", {E("./A.java", 2, 1, "e")}, ""},
        // Lines that only look alike.
        {"2 errors found\nerror:x\nA.java:x: error: y\nA.java:12:error: y\nNote:x\n", "PPPPP", {}},
        // A line number too large to hold is no place.
        {"A.java:99999999999999999999999: error: y\n", "P", {}},
    };
    for (const auto &c : cases) {
        const Outcome o = parse({c.text}, c.directory);
        EXPECT_EQ(o.roles, c.roles) << c.text.substr(0, 60);
        EXPECT_EQ(o.messages, c.messages) << c.text.substr(0, 60) << "\n" << o;
        // A line read where it arrived and one gathered over pieces, the
        // long ones included, tell the same.
        const std::string_view all = c.text;
        for (const std::size_t cut : {all.size() / 3, all.size() / 2, all.size() - 2})
            EXPECT_EQ(parse({all.substr(0, cut), all.substr(cut)}, c.directory), o) << c.text.substr(0, 60) << " cut at " << cut;
    }
}

TEST(JavacOutput, MessageTextIsCapped)
{
    const std::string longText(JavacOutputParser::maxMessageBytes * 3, 'm');
    std::string details;
    for (int i = 0; i < 100; ++i)
        details += "  " + longText + "\n";
    const Outcome o = parse({"A.java:1: error: " + longText + "\ns\n^\n" + details});
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0].message, longText.substr(0, JavacOutputParser::maxMessageBytes));
    EXPECT_EQ(o.roles, "MSC" + std::string(100, 'D'));
}

TEST(JavacOutput, CountText)
{
    const struct { long errors, warnings; const char *text; } cases[] = {
        {2, 1, "2 errors, 1 warning"}, {1, 0, "1 error"}, {0, 0, "no errors"},
        {0, 3, "no errors, 3 warnings"}, {10000, 2, "10000 errors, 2 warnings"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageCountText(c.errors, c.warnings), c.text);
}
