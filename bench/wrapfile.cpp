// SPDX-License-Identifier: MIT
// wrapfile IN OUT: wraps the text of IN as the instructions paragraph is wrapped (lines closed
// at 74 characters or more, no prefix) and writes the lines to OUT, for timing the wrapper as
// a whole process beside other line-folding tools.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "quillwright/paragraph_wrap.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: wrapfile IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    try {
        quillwright::WriteWrappedParagraph(text, quillwright::FlushTest::Paragraph, "", lines,
                                           quillwright::ScratchFile::inUserFolder());
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    out.close();
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
