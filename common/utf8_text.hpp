// The non-ASCII characters of the modules' texts, as their UTF-8 bytes.
//
// A narrow string literal that holds such a character (written as itself or
// as \u....) is encoded in the compiler's execution character set: MSVC
// without /utf-8 uses the system's ANSI code page, where U+2192 has no byte
// at all and U+00D7 is the single byte 0xD7, which is not UTF-8 and fails
// when Python decodes the text. Numeric escapes are the same bytes on every
// compiler, whatever its settings; texts are joined from these pieces at
// compile time:
//
//     constexpr auto line = utf8::join("2", utf8::kTimes, " base");
//     py::str(line.data())   # "2\u00d7 base"
#pragma once

#include <array>
#include <cstddef>

namespace common::utf8 {

inline constexpr char kRightArrow[] = "\xE2\x86\x92";  // U+2192 RIGHTWARDS ARROW
inline constexpr char kMinusSign[] = "\xE2\x88\x92";   // U+2212 MINUS SIGN
inline constexpr char kTimes[] = "\xC3\x97";           // U+00D7 MULTIPLICATION SIGN

// The pieces one after the other, NUL-terminated. Separate pieces keep an
// escape from running into the text after it ("\xC3\x97" then "b" is not
// the escape "\x97b").
template <std::size_t... Size>
constexpr auto join(const char (&... pieces)[Size]) {
    std::array<char, (Size + ...) - sizeof...(Size) + 1> text{};
    std::size_t at = 0;
    const auto append = [&](const char* piece, std::size_t size) {
        for (std::size_t k = 0; k + 1 < size; ++k) text[at++] = piece[k];
    };
    (append(pieces, Size), ...);
    return text;
}

}  // namespace common::utf8
