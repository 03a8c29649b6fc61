#pragma once
// Syntax highlighting by the control's lexers: the lexer a document gets,
// and the colours every document shares.
#include "colouring/language.h"
#include "colouring/lazycolour.h"

class QFont;
class QsciScintillaBase;

// Puts the lexer of a language on the control's current document, or takes
// it off for None. Nothing is coloured here: the control colours what it
// shows, and the rest bit by bit while the program is idle.
void setDocumentLanguage(QsciScintillaBase &edit, kestova::Language language);

// The colour set every document shares (dark text on white; comments,
// strings, keywords, numbers and tags each in one muted colour), with the
// font on every style. Belongs to the control, so it survives a document
// switch; changing it recolours nothing.
void dressStyles(QsciScintillaBase &edit, kestova::Language language, const QFont &font);

// The colour set as the control's colour numbers, for colouring a document
// without style bytes (TViewColouring): each of the language's styles to its
// colour, plain where it has the text's own.
kestova::StyleColours styleColours(kestova::Language language);
