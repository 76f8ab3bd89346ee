// Schedule texts: line lists and the text files that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

// Lines without line-break characters.
using TLineList = std::vector<std::string>;

// Splits at CR LF, a lone CR and a lone LF; an empty text has no lines, and a
// final line break does not start another line.
TLineList TextToLines(std::string_view text);
// Each line followed by CR LF.
std::string LinesToText(const TLineList &lines);

// How a schedule text file is stored. Files without a byte-order mark are
// code page 932; a mark selects one of the others and is kept on rewrite.
enum class TTextEncoding : std::uint8_t { Cp932, Utf8Bom, Utf16LE, Utf16BE };

struct TDecodedText {
    std::string Text; // UTF-8; bytes that cannot be decoded become U+FFFD
    TTextEncoding Encoding = TTextEncoding::Cp932;
};

TDecodedText DecodeText(std::string_view bytes);

// Encodes `text` as `encoding` asks. Code page 932 is used only when it can
// hold every character; otherwise the text goes out as UTF-8 with a mark and
// `encoding` is changed to say so, since writing "?" would lose what the user
// typed.
std::string EncodeText(std::string_view text, TTextEncoding &encoding);

} // namespace veltra
