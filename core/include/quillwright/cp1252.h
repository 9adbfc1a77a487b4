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

}  // namespace quillwright
