#pragma once

// Marker and indicator numbers of the text control, one list so that no two
// uses share one. Markers 25 to 31 belong to folding.
namespace marks {
// Markers.
inline constexpr int errorMark = 18;      // editor: margin mark of a line with an error
inline constexpr int warningMark = 19;    // editor: margin mark of a line with a warning
inline constexpr int checkErrorMark = 20; // editor: the same for the check while typing
inline constexpr int checkWarningMark = 21;
inline constexpr int currentMessage = 22; // output: the message walked to last (line background)
// Indicators.
inline constexpr int errorText = 20;      // output: text colour of an error line
inline constexpr int warningText = 21;    // output: text colour of a warning line
inline constexpr int errorSquiggle = 22;  // editor: under the token an error points at
inline constexpr int warningSquiggle = 23;
inline constexpr int viewColours = 25;    // a big document's colours, set as its lines come into view
inline constexpr int checkErrorSquiggle = 26; // editor: the check's, under the token its message points at
inline constexpr int checkWarningSquiggle = 27;
} // namespace marks
