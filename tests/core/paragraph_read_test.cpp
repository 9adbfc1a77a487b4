// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_read.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillwright/mission_form.h"
#include "quillwright/start_texts.h"
#include "temp_folder.h"

namespace quillwright {
namespace {

const std::string kIndent(26, ' ');

class ParagraphRead : public ::testing::Test {
protected:
    // The paragraph as WriteWrappedParagraph writes it, then as the reader reads it back.
    std::string wrapThenRead(const std::string& text, FlushTest test,
                             std::string* wrapped = nullptr)
    {
        const std::string prefix = test == FlushTest::Description ? kIndent : "";
        std::string out;
        WriteWrappedParagraph(text, test, prefix, out, m_scratch);
        if (wrapped)
            *wrapped = out;
        const std::vector<std::string> lines = test::linesOf(out);
        std::vector<std::string_view> bodies;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(i == 0 || lines[i].starts_with(prefix)) << lines[i];
            bodies.push_back(std::string_view(lines[i]).substr(i == 0 ? 0 : prefix.size()));
        }
        return readWrappedParagraph(bodies, test);
    }

    test::TempFolder m_folder;
    ScratchFile m_scratch{m_folder / "ya.qvx"};
};

// Random texts of the pieces that make wrapping awkward: runs of spaces, typed line breaks,
// words longer than a line, bytes above 0x7F.
std::string randomText(std::mt19937& random)
{
    static const std::vector<std::string> kBits = {
        "a",
        "to",
        "word",
        "quill",
        "sablemark",
        " ",
        " ",
        " ",
        "  ",
        " ",
        "\r\n",
        "\xE9",
        "\x80",
        "\xFF\xA9",
        "x.",
        "(y)",
        std::string(30, 'm'),
        std::string(80, 'L'),
    };
    std::uniform_int_distribution<std::size_t> count(0, 70);
    std::uniform_int_distribution<std::size_t> pick(0, kBits.size() - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n)
        text += kBits[pick(random)];
    // How a text ends decides whether the wrapper adds a line of its own.
    static const std::vector<std::string> kEnds = {"", "", " ", "\r\n", " \r\n", "  "};
    return text + kEnds[random() % kEnds.size()];
}

TEST_F(ParagraphRead, readBackWrapsToTheSameBytes)
{
    std::mt19937 random(20261213);
    for (int i = 0; i < 400; ++i) {
        const std::string text = randomText(random);
        for (FlushTest test : {FlushTest::Description, FlushTest::Paragraph}) {
            std::string first;
            const std::string read = wrapThenRead(text, test, &first);
            std::string second;
            wrapThenRead(read, test, &second);
            ASSERT_EQ(second, first) << "text: \"" << text << "\"\nread: \"" << read << "\"";
        }
    }
}

TEST_F(ParagraphRead, singleSpacedWordsReadBackAsTyped)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> letters(1, 12);
    for (int i = 0; i < 100; ++i) {
        std::string text = "w";
        for (std::size_t n = letters(random) * 3; n > 0; --n)
            text.append(1, ' ').append(letters(random), static_cast<char>('a' + n % 26));
        for (FlushTest test : {FlushTest::Description, FlushTest::Paragraph})
            ASSERT_EQ(wrapThenRead(text, test), text);
    }
    EXPECT_EQ(wrapThenRead(std::string(kCopyrightDefault), FlushTest::Paragraph),
              kCopyrightDefault);
}

TEST_F(ParagraphRead, readsWhatAPersonWouldType)
{
    // A line break typed after a closed line leaves an extra line, read back as that break.
    const std::string longLine = std::string(70, 'a') + " bcdef ";
    EXPECT_EQ(wrapThenRead(longLine + "\r\n", FlushTest::Paragraph), longLine + "\r\n");
    // A line closed by the piece before a typed break ends without a space.
    const std::string broken = std::string(75, 'a') + "\r\nnext line";
    EXPECT_EQ(wrapThenRead(broken, FlushTest::Paragraph), broken);
    // Spaces the wrapper dropped come back only as far as the line needs them.
    const std::string word = std::string(70, 'a');
    EXPECT_EQ(wrapThenRead(std::string(6, ' ') + word + " rest", FlushTest::Paragraph),
              std::string(3, ' ') + word + " rest");
}

// An editor took every line's trailing spaces: the words come back as typed, and a line that
// could never have been closed by length ends where its author pressed Enter.
TEST_F(ParagraphRead, trimmedLinesGetTheirClosingSpaceBack)
{
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> letters(1, 12);
    for (int i = 0; i < 100; ++i) {
        std::string text = "w";
        for (std::size_t n = letters(random) * 3; n > 0; --n)
            text.append(1, ' ').append(letters(random), static_cast<char>('a' + n % 26));
        for (FlushTest test : {FlushTest::Description, FlushTest::Paragraph}) {
            std::string wrapped;
            wrapThenRead(text, test, &wrapped);
            const std::string prefix = test == FlushTest::Description ? kIndent : "";
            std::vector<std::string> trimmed;
            for (const std::string& line : test::linesOf(wrapped)) {
                const std::string body = line.substr(trimmed.empty() ? 0 : prefix.size());
                trimmed.push_back(body.substr(0, body.find_last_not_of(' ') + 1));
            }
            const std::vector<std::string_view> lines(trimmed.begin(), trimmed.end());
            ASSERT_EQ(readWrappedParagraph(lines, test, TrailingSpaces::Trimmed), text) << wrapped;
        }
    }
    const std::vector<std::string_view> byHand = {"Thanks to:", "Ada and Rook"};
    EXPECT_EQ(readWrappedParagraph(byHand, FlushTest::Paragraph, TrailingSpaces::Trimmed),
              "Thanks to:\r\nAda and Rook");
}

// A hand-edited paragraph the wrapper could not have written still reads, lines joined.
TEST(ReadWrappedParagraph, joinsLinesWrappedByHandWithASpace)
{
    const std::vector<std::string_view> lines = {"A short line", "and another", "to end."};
    EXPECT_EQ(readWrappedParagraph(lines, FlushTest::Paragraph),
              "A short line and another to end.");
}

}  // namespace
}  // namespace quillwright
