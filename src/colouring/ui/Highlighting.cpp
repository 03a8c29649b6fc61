#include "colouring/ui/Highlighting.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qsciscintillabase.h>
#include <QColor>
#include <QFont>
#include <initializer_list>
#include <memory>

namespace {

using Base = QsciScintillaBase;

// Quiet enough to read for hours, distinct enough to tell a comment from
// code at a glance.
const QColor kText(0x20, 0x20, 0x20);
const QColor kComment(0x6a, 0x73, 0x7d);
const QColor kString(0xa3, 0x15, 0x15);
const QColor kKeyword(0x00, 0x33, 0x99);
const QColor kNumber(0x09, 0x86, 0x58);
const QColor kTag(0x80, 0x00, 0x80);
const QColor kAttribute(0x8a, 0x4b, 0x08);

struct Shade {
    const QColor &colour;
    std::initializer_list<int> styles;
};

using J = QsciLexerJava;
const Shade kJavaShades[] = {
    {kComment, {J::Comment, J::CommentLine, J::CommentDoc, J::CommentLineDoc, J::CommentDocKeyword,
                J::CommentDocKeywordError, J::TaskMarker}},
    {kString, {J::DoubleQuotedString, J::SingleQuotedString, J::UnclosedString, J::VerbatimString, J::RawString,
               J::TripleQuotedVerbatimString}},
    {kKeyword, {J::Keyword, J::KeywordSet2, J::GlobalClass}},
    {kNumber, {J::Number}},
};

using H = QsciLexerHTML;
const Shade kHtmlShades[] = {
    {kComment, {H::HTMLComment, H::SGMLComment, H::JavaScriptComment, H::JavaScriptCommentLine,
                H::JavaScriptCommentDoc}},
    {kString, {H::HTMLDoubleQuotedString, H::HTMLSingleQuotedString, H::HTMLValue, H::JavaScriptDoubleQuotedString,
               H::JavaScriptSingleQuotedString, H::JavaScriptUnclosedString, H::JavaScriptRegex}},
    {kKeyword, {H::JavaScriptKeyword, H::SGMLCommand}},
    {kNumber, {H::HTMLNumber, H::Entity, H::JavaScriptNumber}},
    {kTag, {H::Tag, H::UnknownTag, H::XMLStart, H::XMLEnd, H::XMLTagEnd}},
    {kAttribute, {H::Attribute, H::UnknownAttribute}},
};

std::pair<const Shade *, const Shade *> shadesOf(kestova::Language language)
{
    switch (language) {
    case kestova::Language::None:
        break;
    case kestova::Language::Java:
        return {std::begin(kJavaShades), std::end(kJavaShades)};
    case kestova::Language::Html:
        return {std::begin(kHtmlShades), std::end(kHtmlShades)};
    }
    return {nullptr, nullptr};
}

std::unique_ptr<QsciLexer> lexerFor(kestova::Language language)
{
    switch (language) {
    case kestova::Language::None:
        break;
    case kestova::Language::Java:
        return std::make_unique<QsciLexerJava>();
    case kestova::Language::Html:
        return std::make_unique<QsciLexerHTML>();
    }
    return nullptr;
}

void setStyle(Base &edit, int style, const QColor &colour, const QFont &font)
{
    const QByteArray family = font.family().toUtf8();
    edit.SendScintilla(Base::SCI_STYLESETFORE, style, colour);
    edit.SendScintilla(Base::SCI_STYLESETBACK, style, QColor(Qt::white));
    edit.SendScintilla(Base::SCI_STYLESETFONT, style, family.constData());
    // A font given in pixels (the windows' design font) has no point size.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / edit.logicalDpiY();
    edit.SendScintilla(Base::SCI_STYLESETSIZEFRACTIONAL, style,
                       static_cast<long>(points * double(Base::SC_FONT_SIZE_MULTIPLIER)));
    // The control takes Qt's weight, negated, through its weight setting.
    edit.SendScintilla(Base::SCI_STYLESETWEIGHT, style, -static_cast<long>(font.weight()));
    edit.SendScintilla(Base::SCI_STYLESETITALIC, style, font.italic());
    edit.SendScintilla(Base::SCI_STYLESETUNDERLINE, style, font.underline());
    edit.SendScintilla(Base::SCI_STYLESETEOLFILLED, style, false);
}

} // namespace

void setDocumentLanguage(QsciScintillaBase &edit, kestova::Language language)
{
    const auto lexer = lexerFor(language);
    if (!lexer) {
        edit.SendScintilla(Base::SCI_SETLEXER, Base::SCLEX_CONTAINER);
        // Colours a lexer left behind go; a style-less document has none.
        if ((edit.SendScintilla(Base::SCI_GETDOCUMENTOPTIONS) & Base::SC_DOCUMENTOPTION_STYLES_NONE) == 0)
            edit.SendScintilla(Base::SCI_CLEARDOCUMENTSTYLE);
        return;
    }
    // The lexer's words and settings, as the lexer object gives them; not
    // through the control's own lexer slot, which colours the whole
    // document at once and turns on folding.
    edit.SendScintilla(Base::SCI_SETLEXERLANGUAGE, 0UL, lexer->lexer());
    for (int set = 0; set <= 8; ++set) {
        const char *words = lexer->keywords(set + 1);
        edit.SendScintilla(Base::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
    }
    QObject::connect(lexer.get(), &QsciLexer::propertyChanged, &edit,
                     [&edit](const char *name, const char *value) {
                         edit.SendScintilla(Base::SCI_SETPROPERTY, name, value);
                     });
    lexer->refreshProperties();
}

void dressStyles(QsciScintillaBase &edit, kestova::Language language, const QFont &font)
{
    // Every style first gets the plain look, so no lexer's own palette (or
    // its tinted backgrounds for embedded scripts) shows through.
    // The control's own styles (line numbers, braces and the like) are left
    // to it, the default excepted.
    // The Java and HTML lexers use the styles below 128.
    for (int style = 0; style < 128; ++style)
        if (style == Base::STYLE_DEFAULT || style < Base::STYLE_DEFAULT || style > Base::STYLE_LASTPREDEFINED)
            setStyle(edit, style, kText, font);
    const auto shades = shadesOf(language);
    for (const Shade *shade = shades.first; shade != shades.second; ++shade)
        for (const int style : shade->styles)
            setStyle(edit, style, shade->colour, font);
}

kestova::StyleColours styleColours(kestova::Language language)
{
    kestova::StyleColours colours;
    colours.of.fill(kestova::StyleColours::plain);
    const auto shades = shadesOf(language);
    for (const Shade *shade = shades.first; shade != shades.second; ++shade)
        for (const int style : shade->styles)
            // Blue, green, red from the top byte down, as the control counts them.
            colours.of[static_cast<std::size_t>(style)] = static_cast<std::uint32_t>(
                shade->colour.red() | shade->colour.green() << 8 | shade->colour.blue() << 16);
    return colours;
}
