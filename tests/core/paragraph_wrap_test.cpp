// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_wrap.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#endif

#include "quillwright/mission_form.h"
#include "quillwright/start_texts.h"
#include "temp_folder.h"

namespace quillwright {
namespace {

namespace fs = std::filesystem;

// Continuation lines of a Description start with this 26-space prefix; the first line never does,
// as it follows whatever the caller already put in the output.
const std::string kIndent(26, ' ');

std::string word(std::size_t letters, char letter = 'w') { return std::string(letters, letter); }

// One row of the table: the text, which wrapping rule applies, the prefix passed for continuation
// lines, and the lines expected, each without its CRLF.
struct WrapCase {
    std::string name;
    std::string text;
    FlushTest test;
    std::string prefix;
    std::vector<std::string> lines;
};

// Lets gtest print a failing row by its name rather than by its bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// Every line, the last one included, ends in CRLF, so an expected output always ends in a line
// break and the empty text becomes a lone "\r\n".
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\r\n";
    return joined;
}

class WrapTable : public ::testing::TestWithParam<WrapCase> {
protected:
    // m_folder is declared before m_scratch, so it is constructed first and its path exists when
    // the scratch file is placed in it.
    test::TempFolder m_folder;
    ScratchFile m_scratch{m_folder / "ya.qvx"};
};

TEST_P(WrapTable, writesExpectedLines)
{
    const WrapCase& c = GetParam();
    // The output starts non-empty to show that the wrapper appends after what is already there,
    // and that the first line carries no prefix.
    std::string out = "label: ";
    WriteWrappedParagraph(c.text, c.test, c.prefix, out, m_scratch);
    EXPECT_EQ(out, "label: " + joinLines(c.lines));
}

// In these rows a Paragraph line closes once it reaches 74 characters (73 letters and a space),
// and a Description line once it passes 50. A closed line sheds up to six leading spaces: 8
// spaces, 70 letters and a space make 79, so the line closes and is written with 2 spaces left. 80
// spaces close at 74, are written as 68, and leave the last 6.
const std::vector<WrapCase> kWrapCases = {
    {"instructions default",
     std::string(kInstructionsDefault),
     FlushTest::Paragraph,
     "",
     {"(Instructions in how to run this mission. Files should be set up in the zip ",
      "to make this as simple as possible. You should not have to tell the user where ",
      "to place each file. Specify if Quorix is needed to run the mission.)"}},
    {"copyright default",
     std::string(kCopyrightDefault),
     FlushTest::Paragraph,
     "",
     {"(example copyright info:) Distribution of this level is allowed as long as ",
      "it is free and the package is kept intact. You may not include this level ",
      "to any map pack without my permission. No one may edit and re-distribute this ",
      "mission without my express permission. (Note that this part is up to you, ",
      "just make it clear)"}},
    {"empty text gives one empty line", "", FlushTest::Paragraph, "", {""}},
    {"short text stays whole", "Not Entered", FlushTest::Description, kIndent, {"Not Entered"}},
    {"leading space of a short first line goes",
     " Not Entered",
     FlushTest::Description,
     kIndent,
     {"Not Entered"}},
    {"run of spaces stays inside the line", "a   b  c", FlushTest::Paragraph, "", {"a   b  c"}},
    {"only spaces lose six per closed line",
     std::string(80, ' '),
     FlushTest::Paragraph,
     "",
     {std::string(68, ' '), std::string(6, ' ')}},
    {"typed line break joins two words",
     "one\r\ntwo three",
     FlushTest::Paragraph,
     "",
     {"onetwo three"}},
    {"line break at the very end is not written", "end\r\n", FlushTest::Paragraph, "", {"end"}},
    {"lone line feed is an ordinary character", "a\nb c", FlushTest::Paragraph, "", {"a\nb c"}},
    {"instructions line of exactly 74 closes",
     word(73) + " next",
     FlushTest::Paragraph,
     "",
     {word(73) + " ", "next"}},
    {"instructions line of 73 stays open",
     word(72) + " next",
     FlushTest::Paragraph,
     "",
     {word(72) + " next"}},
    {"description line of exactly 50 stays open",
     word(49) + " next",
     FlushTest::Description,
     kIndent,
     {word(49) + " next"}},
    {"description line of 51 closes",
     word(50) + " next",
     FlushTest::Description,
     kIndent,
     {word(50) + " ", kIndent + "next"}},
    {"45 and 8 letter description stands whole",
     word(45, 'a') + " " + word(8, 'b'),
     FlushTest::Description,
     kIndent,
     {word(45, 'a') + " " + word(8, 'b')}},
    {"closed line loses at most six leading spaces",
     word(73) + " " + std::string(8, ' ') + word(70) + " tail",
     FlushTest::Paragraph,
     "",
     {word(73) + " ", "  " + word(70) + " ", "tail"}},
    {"later partial line keeps its leading spaces",
     word(73) + "    end",
     FlushTest::Description,
     kIndent,
     {word(73) + " ", kIndent + "   end"}},
    {"line closed at the last piece adds nothing after it",
     word(80),
     FlushTest::Paragraph,
     "",
     {word(80)}},
};

INSTANTIATE_TEST_SUITE_P(Paragraphs, WrapTable, ::testing::ValuesIn(kWrapCases), test::kRowName);

// A description well past what a 16-bit counter can hold.
TEST(WrapLongText, wrapsDescriptionOver40000Characters)
{
    test::TempFolder folder;
    std::string text;
    for (int i = 0; i < 8000; ++i)
        text += "word ";
    std::string out;
    // The ScratchFile here is a temporary that lives only for this call.
    WriteWrappedParagraph(text, FlushTest::Description, kIndent, out, ScratchFile(folder / "s"));

    std::string full;
    // At the Description limit, ten words make 50 characters and the line stays open, so the
    // eleventh word brings it to 55 and closes it: each full line holds 11 words.
    for (int i = 0; i < 11; ++i)
        full += "word ";
    std::string expected = full + "\r\n";
    // 8000 / 11 = 727 full lines, the first without a prefix and 726 after it, holding 7997 words;
    // the 3 left make the last line, which keeps its trailing space before the CRLF.
    for (int line = 1; line < 8000 / 11; ++line)
        expected += kIndent + full + "\r\n";
    expected += kIndent + "word word word \r\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace quillwright
