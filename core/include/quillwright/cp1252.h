// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillwright {

// The file's code page. Each character becomes exactly one byte, so byte counts of the
// encoded text are the character counts the file layout is measured in.
struct Cp1252Text {
    std::string bytes;
    // Characters Windows-1252 cannot hold (and malformed UTF-8 sequences), each written as "?".
    std::size_t replaced = 0;
};

Cp1252Text toCp1252(std::string_view utf8);
std::string fromCp1252(std::string_view bytes);

// One character decoded from bytes: its code point and how many bytes it took. `length` is 0
// where the bytes are malformed.
struct DecodedChar {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
// Overlong forms, surrogates and cut sequences are malformed.
DecodedChar decodeUtf8(std::string_view utf8, std::size_t pos);
// A lone surrogate or a unit cut short by the end of the bytes is malformed.
DecodedChar decodeUtf16(std::string_view bytes, std::size_t pos, bool bigEndian);

// The Windows-1252 byte of a character, or -1 where the code page has none.
int cp1252Byte(char32_t codePoint);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quillwright
