// An entry's file changed by another program (a sync tool, a text editor,
// the terminal tool) while the schedule editor had the entry open.
#pragma once

#include <string>
#include <string_view>

namespace veltra {

// The line that sets the other program's lines apart from the editor's.
inline constexpr std::string_view kOutsideChangeMark = "――― ほかのプログラムによる変更 ―――";

// What a save keeps when the file is no longer what the editor opened: the
// editor's text, then, when the file holds lines the editor's text lacks,
// the mark and those lines in the file's order. Neither side loses a line;
// a line both have is kept once, and the file's empty lines add nothing.
// Texts are lines joined by CR LF; so is the result, without a final break.
std::string KeepBothTexts(std::string_view editorText, std::string_view diskText);

} // namespace veltra
