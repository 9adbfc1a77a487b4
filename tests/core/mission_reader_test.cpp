// SPDX-License-Identifier: MIT
#include "quillwright/mission_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "quillwright/cp1252.h"
#include "quillwright/mission_file.h"
#include "quillwright/mission_open.h"
#include "quillwright/start_texts.h"
#include "temp_folder.h"

namespace quillwright {
namespace {

namespace fs = std::filesystem;

// The start-up file as Create File writes it; cases splice their changes into copies of it.
const std::string kGolden =
    test::readBytes(fs::path(QUILLWRIGHT_TEST_DATA) / "startup_jun_12_1999.txt");

// Both dates are set before fillListsAndDefaults. Passing a different date lets a test show that
// dates in a rebuilt file come from the file read, not from the form's start-up.
void startUp(MissionForm& form, const std::string& date = "Jun 12, 1999")
{
    form.setText("txtGenDate", date);
    form.setText("txtGenReleaseDate", date);
    fillListsAndDefaults(form);
}

// build reports a failed write as a test failure but still returns the bytes, so the test goes on
// to compare them.
class ReaderTest : public ::testing::Test {
protected:
    std::string build(MissionForm& form)
    {
        WriteOutcome outcome;
        std::string bytes = buildMissionFile(form, m_scratch, outcome);
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        return bytes;
    }

    test::TempFolder m_folder;
    // The scratch file lives in the test's own folder; it is declared after m_folder because it is
    // built from it.
    ScratchFile m_scratch{m_folder / "ya.qvx"};
};

// A named change applied to a started-up form before it is written.
struct RoundTripCase {
    std::string name;
    std::function<void(MissionForm&)> change;
};

// Google Test prints the parameter by its name instead of dumping its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ReaderTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Write, read into a form started on another day, write again: the same bytes.
TEST_P(RoundTrip, openThenCreateFileWritesTheSameBytes)
{
    MissionForm original;
    startUp(original);
    GetParam().change(original);
    const std::string first = build(original);

    // The opened form starts on another date, so the matching txtGenDate checked below can only
    // have come from the file.
    const ReadOutcome read = readMissionFile(first);
    ASSERT_TRUE(read.ok()) << read.error;
    MissionForm opened;
    startUp(opened, "Jan 1, 2000");
    // The callback gets each drop-down whose item applyMissionFile chose, and followChoice then
    // enables or disables the dependent boxes as the form would.
    applyMissionFile(opened, read, [&](Field field) { followChoice(opened, field); });
    EXPECT_EQ(build(opened), first);
    EXPECT_EQ(opened.text("txtGenDate"), original.text("txtGenDate")) << "dates come from the file";
}

// Joins count copies of word with single spaces: words(3, "a") gives "a a a", and a count of 0
// gives "".
std::string words(std::size_t count, const std::string& word)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? " " : "") + word;
    return text;
}

const std::vector<RoundTripCase> kRoundTrips = {
    {"start-up state with its placeholders", [](MissionForm&) {}},
    {"free text in the drop-downs",
     [](MissionForm& f) {
         // Text typed into a drop-down that matches no item, including an empty text.
         f.setText("cboGenBriefing", "Perhaps");
         f.setText("cboPlaMap", "");
         f.setText("cboPlaBriefing", "Soon");
     }},
    {"yes chosen enables the briefing boxes",
     [](MissionForm& f) {
         // Choosing Yes and running followChoice enables the dependent boxes, which are then
         // emptied; empty enabled boxes must survive the round trip.
         f.chooseItem("cboPlaBriefing", 1);
         followChoice(f, "cboPlaBriefing");
         f.setText("txtPlaLength", "");
         f.setText("txtPlaFileSize", "12 KB");
         f.chooseItem("cboPlaDifficulty", 1);
         followChoice(f, "cboPlaDifficulty");
         f.setText("txtPlaDiffInfo", "");
     }},
    {"no typed over an enabled briefing keeps the length",
     [](MissionForm& f) {
         // "No" is typed, not chosen, so the length box stays enabled with "90".
         f.chooseItem("cboPlaBriefing", 1);
         followChoice(f, "cboPlaBriefing");
         f.setText("txtPlaLength", "90");
         f.setText("cboPlaBriefing", "No");
     }},
    {"n/a typed into an enabled size",
     [](MissionForm& f) {
         // "n/a" typed into an enabled box, the same text a disabled box reads back as; the
         // rebuilt bytes must still match.
         f.setEnabled("txtPlaFileSize", true);
         f.setText("txtPlaFileSize", "n/a");
     }},
    {"runs of spaces and leading spaces",
     [](MissionForm& f) {
         // Leading runs, inner runs and trailing runs of spaces in paragraphs and in one-line
         // values.
         f.setText("txtGenDescription", "   Three  spaces,   then " + words(12, "more  text"));
         f.setText("txtLoaInstructions", std::string(9, ' ') + words(20, "unzip") + "   ");
         f.setText("txtGenAuthor", "  Ada  ");
     }},
    {"words longer than a line",
     [](MissionForm& f) {
         // Words longer than any line, which wrapping cannot break at a space.
         f.setText("txtCopPart2", std::string(90, 'x') + " " + std::string(200, 'y') + " z");
         f.setText("txtGenDescription", std::string(60, 'd'));
     }},
    {"typed line breaks",
     [](MissionForm& f) {
         // Breaks typed inside paragraphs, including two in a row and one at the very start.
         f.setText("txtGenDescription", "Line one\r\nline two\r\n\r\n" + words(15, "more"));
         f.setText("txtLoaInstructions", words(14, "step") + "\r\n" + words(14, "then"));
         f.setText("txtCopPart2", "\r\nstarts with a break");
     }},
    {"extra line after a closed last line",
     [](MissionForm& f) {
         // Paragraphs whose last line ends in a space and is then followed by Enter.
         f.setText("txtGenDescription", words(9, "wordy") + " \r\n");
         f.setText("txtLoaInstructions", words(13, "steps") + " \r\n");
         f.setText("txtCopPart2", std::string(80, 'c') + "\r\n\r\n");
     }},
    {"empty paragraphs and values",
     [](MissionForm& f) {
         // Empty paragraphs, an empty date and an empty drop-down text.
         f.setText("txtLoaInstructions", "");
         f.setText("txtCopPart2", "");
         f.setText("txtCopPart1", "");
         f.setText("txtGenDate", "");
         f.setText("cboPlaAutomap", "");
     }},
    {"only spaces",
     [](MissionForm& f) {
         // Paragraphs made only of spaces, of different lengths.
         f.setText("txtGenDescription", std::string(120, ' '));
         f.setText("txtLoaInstructions", std::string(200, ' '));
         f.setText("txtCopPart2", " ");
     }},
    {"characters above 0x7F",
     [](MissionForm& f) {
         // Characters above 0x7F in values and paragraphs, which must come back unchanged.
         f.setText("txtGenAuthor", "Zo\u00EB \u00C6thelr\u00E6d \u20AC\u2026");
         f.setText("txtGenDescription", words(12, "caf\u00E9 \u2014 na\u00EFve"));
         f.setText("txtCopPart1", "\u00A9 2026 \u00BF\u00FF");
     }},
    {"lines that look like the layout",
     [](MissionForm& f) {
         // Values that look like dividers, headings and labels must read back as values, not as
         // layout lines.
         f.setText("txtCopPart1", std::string(83, '='));
         f.setText("txtLoaInstructions", std::string(83, '='));
         f.setText("txtCopPart2", "* Copyright Information *");
         f.setText("txtPlaLevelName", "Author                  : x");
     }},
    {"description at the length threshold",
     [](MissionForm& f) { f.setText("txtGenDescription", std::string(50, 'e') + " f"); }},
    {"one space as the description", [](MissionForm& f) { f.setText("txtGenDescription", " "); }},
    {"only Enter as the description",
     [](MissionForm& f) { f.setText("txtGenDescription", "\r\n"); }},
    {"lone carriage returns in values",
     [](MissionForm& f) {
         // In one-line fields a lone CR becomes a space or vanishes, as asOneLine shows; whatever
         // the form keeps must round-trip.
         f.setText("txtGenAuthor", "a\rb");
         f.setText("txtCopPart1", "\r");
         f.setText("cboPlaMap", "Yes\r");
     }},
    {"bare line feeds inside lines",
     [](MissionForm& f) {
         // Bare LFs inside paragraph text, including a paragraph made only of "\n".
         f.setText("txtGenDescription", "a\nb " + words(12, "more\nwords"));
         f.setText("txtLoaInstructions", "a\nb");
         f.setText("txtCopPart2", words(20, "x\n") + "\n");
         f.setText("txtCopPart1", "\n");
     }},
};

// Rows are named by test::kRowName.
INSTANTIATE_TEST_SUITE_P(Files, RoundTrip, ::testing::ValuesIn(kRoundTrips), test::kRowName);

TEST_F(ReaderTest, opensTheStartUpFileIntoTheFormAsTheUserWouldLeaveIt)
{
    // Reading the untouched start-up file must give the placeholders exactly as the form would
    // hold them.
    const ReadOutcome read = readMissionFile(kGolden);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value("txtGenAuthor"), "Not Entered");
    EXPECT_EQ(read.value("txtLoaInstructions"), kInstructionsDefault);
    EXPECT_EQ(read.value("txtCopPart1"), "This level is \u00A9 by (your name & date) ");
    // The output file path reads as empty, and applying the file leaves the form's own path, as
    // checked below.
    EXPECT_EQ(read.value("txtCreOutputFile"), "");

    MissionForm form;
    // The form starts on another date and with Yes chosen for difficulty, so applying the file has
    // to undo both.
    startUp(form, "May 3, 2030");
    form.setText("txtCreOutputFile", "/kept.txt");
    form.chooseItem("cboPlaDifficulty", 1);
    followChoice(form, "cboPlaDifficulty");
    std::vector<std::string> chosen;
    applyMissionFile(form, read, [&](Field field) {
        chosen.emplace_back(field.name());
        followChoice(form, field);
    });
    // The start-up file has nine drop-downs, and each of them gets "No" chosen from its list.
    EXPECT_EQ(chosen.size(), 9u) << "every \"No\" is chosen from its list";
    EXPECT_EQ(form.listIndex("cboPlaMap"), 0);
    // Choosing No through the callback ran followChoice, which disables the box that choosing Yes
    // had enabled.
    EXPECT_FALSE(form.enabled("txtPlaDiffInfo")) << "choosing No ran the handler";
    EXPECT_EQ(form.text("txtGenDate"), "Jun 12, 1999");
    EXPECT_EQ(form.text("txtPlaLength"), "n/a");
    EXPECT_EQ(form.text("txtCreOutputFile"), "/kept.txt");
}

// A drop-down text that matches no item stays typed, while a choice is still made where the file's
// enabled boxes need it.
TEST_F(ReaderTest, freeTextIsTypedAndAChoiceFollowsWhatTheFileNeeds)
{
    MissionForm written;
    startUp(written);
    written.setText("cboPlaMap", "Yes, drawn");
    written.chooseItem("cboPlaBriefing", 1);
    followChoice(written, "cboPlaBriefing");
    written.setText("txtPlaLength", "90");
    // "Maybe" is typed over a chosen Yes while the length box stays enabled with "90".
    written.setText("cboPlaBriefing", "Maybe");
    const ReadOutcome read = readMissionFile(build(written));
    ASSERT_TRUE(read.ok()) << read.error;

    MissionForm form;
    startUp(form);
    applyMissionFile(form, read, [&](Field field) { followChoice(form, field); });
    EXPECT_EQ(form.text("cboPlaMap"), "Yes, drawn");
    EXPECT_EQ(form.listIndex("cboPlaMap"), -1) << "typed, not chosen";
    EXPECT_EQ(form.text("cboPlaBriefing"), "Maybe");
    // The text is "Maybe", but the index is Yes's: the file shows an enabled length box, so the
    // reader chooses Yes and then types the text over it.
    EXPECT_EQ(form.listIndex("cboPlaBriefing"), 1);
    EXPECT_TRUE(form.enabled("txtPlaLength"));
    EXPECT_EQ(form.text("txtPlaLength"), "90");
}

TEST_F(ReaderTest, toleratesOtherLineEndsTrailingSpacesAndUtf8)
{
    // Dropping every CR gives a file with LF line ends, which must read to the same values.
    std::string lf;
    for (char c : kGolden) {
        if (c != '\r')
            lf.push_back(c);
    }
    const ReadOutcome fromLf = readMissionFile(lf);
    ASSERT_TRUE(fromLf.ok()) << fromLf.error;
    EXPECT_EQ(fromLf.values, readMissionFile(kGolden).values);

    std::string trimmed = kGolden;
    // Trimming here removes " No" after the colon, which reads back as "". The replaced length,
    // 28, is the label with its colon and "No". The Construction heading also gets spaces added
    // after it.
    trimmed.replace(trimmed.find("Briefing                : No"), 28, "Briefing                :");
    trimmed.replace(trimmed.find("* Construction *\r\n"), 18, "* Construction *   \r\n");
    // The trailing space after "Pemberine" is removed, yet txtCopPart3 still reads as
    // kCopyrightPart3.
    trimmed.replace(trimmed.find("Pemberine \r\n"), 12, "Pemberine\r\n");
    trimmed.resize(trimmed.size() - 2);  // no line end after the last line
    const ReadOutcome fromTrimmed = readMissionFile(trimmed);
    ASSERT_TRUE(fromTrimmed.ok()) << fromTrimmed.error;
    EXPECT_EQ(fromTrimmed.value("cboGenBriefing"), "");
    EXPECT_EQ(fromTrimmed.value("txtCopPart3"), kCopyrightPart3);

    std::string utf8 = "\xEF\xBB\xBF" + kGolden;
    utf8.replace(utf8.find("\xA9"), 1, "\xC2\xA9");
    // Each replaced span is 37 bytes: the 24-character label, ": " and "Not Entered". The new
    // values use characters that UTF-8 input can carry.
    utf8.replace(utf8.find("Author                  : Not Entered"), 37,
                 "Author                  : \xE2\x86\x92 \xC2\x81 \xE6\x9E\x97 \xC3\xA9");
    utf8.replace(utf8.find("Build Time              : Not Entered"), 37,
                 "Build Time              : \xE2\x82\xAC \xE2\x86\x90");
    const ReadOutcome fromUtf8 = readMissionFile(utf8);
    ASSERT_TRUE(fromUtf8.ok()) << fromUtf8.error;
    EXPECT_EQ(fromUtf8.value("txtGenAuthor"), "\u2192 \u0081 \u6797 \u00E9");
    EXPECT_EQ(fromUtf8.value("txtLoaBuildTime"), "\u20AC \u2190");
    EXPECT_EQ(fromUtf8.value("txtCopPart1"), readMissionFile(kGolden).value("txtCopPart1"));
}

// One small file as Create File wrote it, with a "\u00A9", a "\u2014", wrapped paragraphs and a
// line break typed after a closed description line, and that file as editors leave it; made
// with iconv, sed and dos2unix by tests/data/editors/make.sh.
struct EditedCase {
    // The name printed for the row.
    std::string name;
    // The fixture's file name inside kEdited.
    std::string file;
    std::size_t refusedAt = 0;  // 0: reads as the untouched file does
};

// Google Test prints the row by its name.
void PrintTo(const EditedCase& c, std::ostream* os) { *os << c.name; }

const fs::path kEdited = fs::path(QUILLWRIGHT_TEST_DATA) / "editors";

// Each row reads one edited copy of the same small file.
class Edited : public ReaderTest, public ::testing::WithParamInterface<EditedCase> {};

TEST_P(Edited, readsAsTheUntouchedFileOrNamesTheLine)
{
    // The untouched file is checked first, so a broken fixture fails here and not as a mismatch
    // further down.
    const ReadOutcome untouched = readMissionFile(test::readBytes(kEdited / "original.txt"));
    ASSERT_TRUE(untouched.ok()) << untouched.error;
    ASSERT_EQ(untouched.value("txtGenDescription"),
              "Storm the keep at dawn \u2014 three ways in, one way out, and a bell that wakes the "
              "whole garrison at first light. \r\n");
    ASSERT_EQ(untouched.value("txtCopPart1"), "This level is \u00A9 by (your name & date) ");
    ASSERT_EQ(untouched.value("txtCopPart2"), kCopyrightDefault);

    const ReadOutcome read = readMissionFile(test::readBytes(kEdited / GetParam().file));
    // A row that reads must give the same values as the untouched file and must rebuild to its
    // exact bytes; a row that is refused must name the expected line.
    if (GetParam().refusedAt == 0) {
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.values, untouched.values);
        // Open, then Create File: the file as it was before the editor touched it.
        MissionForm opened;
        startUp(opened, "Jan 1, 2000");
        applyMissionFile(opened, read, [&](Field field) { followChoice(opened, field); });
        EXPECT_EQ(build(opened), test::readBytes(kEdited / "original.txt"));
    } else {
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error->line, GetParam().refusedAt) << read.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, Edited,
    ::testing::Values(EditedCase{"line feeds", "lf.txt"},
                      EditedCase{"carriage returns only", "cr.txt"},
                      EditedCase{"utf-8 without byte-order mark", "utf8.txt"},
                      EditedCase{"utf-8 with byte-order mark", "utf8-bom.txt"},
                      EditedCase{"utf-16 little-endian", "utf16le-bom.txt"},
                      EditedCase{"utf-16 big-endian", "utf16be-bom.txt"},
                      EditedCase{"trailing spaces trimmed", "trimmed.txt"},
                      EditedCase{"final line end removed", "no-final-newline.txt"},
                      EditedCase{"final line end added", "extra-final-newline.txt"},
                      EditedCase{"utf-8, line feeds, trimmed", "utf8-lf-trimmed.txt"},
                      EditedCase{"utf-16 little-endian, trimmed", "utf16le-trimmed.txt"},
                      EditedCase{"leading spaces made tabs", "tabs.txt", 11}),
    test::kRowName);

// What the editor took away, Create File puts back.
TEST_F(ReaderTest, trimmedFileOpensThenWritesAsBeforeTheEditor)
{
    MissionForm original;
    startUp(original);
    original.setText("txtGenDescription", words(30, "dawn"));
    original.setText("txtLoaInstructions", words(40, "unzip"));
    const std::string first = build(original);
    std::string trimmed;
    // For a line of only spaces, find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
    // becomes empty. Every line then ends in CR LF.
    for (const std::string& line : test::linesOf(first))
        trimmed += std::string(line.substr(0, line.find_last_not_of(' ') + 1)) + "\r\n";
    // The written file must have trailing spaces to lose; otherwise this test would prove nothing.
    ASSERT_NE(trimmed, first);

    const ReadOutcome read = readMissionFile(trimmed);
    ASSERT_TRUE(read.ok()) << read.error;
    MissionForm opened;
    startUp(opened);
    applyMissionFile(opened, read, [&](Field field) { followChoice(opened, field); });
    EXPECT_EQ(build(opened), first);
}

// The same trimming as above, applied to any file: every line loses its trailing spaces and gets
// CR LF.
std::string trimmedLines(const std::string& file)
{
    std::string trimmed;
    for (const std::string& line : test::linesOf(file))
        trimmed += line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
    return trimmed;
}

// Random forms, each with at most one thing that trimming makes hard, at a random place.
enum class Awkward {
    None,
    BlankFilledValue,   // " " in a field the writer fills with "Not Entered"
    SpacesFilledValue,  // two or three spaces there
    EmptyOtherValue,    // "" in a field written as it is
    SpacesOtherValue,   // spaces there
    // One-line values ending in one to three spaces.
    ValueEndingInSpaces,
    LongRunInParagraph,   // 8 to 30 spaces between two words
    ShortRunInParagraph,  // 2 to 7
    // One to ten spaces added after the paragraph's last word.
    ParagraphEndingInSpaces,
    // Each gap between words has a one in ten chance of getting one or two CR LF pairs.
    TypedLineBreaks,
    // One gap gets a space followed by CR LF.
    SpaceBeforeTypedBreak,
};

// A seeded mt19937 makes the same forms on every run.
class RandomForm {
public:
    explicit RandomForm(unsigned seed) : m_random(seed) {}

    // Fills every one-line field and every paragraph with plain values first, then adds at most
    // one awkward thing.
    void fill(MissionForm& form, Awkward awkward)
    {
        static const std::vector<Field> kFilled = {
            "txtGenAuthor",    "txtGenContact",  "txtGenHomepage", "txtGenReleaseDate",
            "txtPlaLevelName", "txtPlaFileName", "txtLoaBase",     "txtLoaBuildTime"};
        static const std::vector<Field> kOthers = {"txtPlaDiffInfo", "txtCopPart1", "cboPlaMap",
                                                   "cboGenBriefing"};
        static const std::vector<Field> kParagraphs = {"txtGenDescription", "txtLoaInstructions",
                                                       "txtCopPart2"};
        // Each value is one of four, and one of them has a double space inside.
        for (const std::vector<Field>* fields : {&kFilled, &kOthers})
            for (Field f : *fields)
                form.setText(f, pick<std::string>({"Ada", "Rook  Vale", "v1.2", "Yes"}));
        for (Field f : kParagraphs)
            form.setText(f, paragraph(Awkward::None));
        // These three picks happen whatever awkward is, so the number of draws before the switch
        // does not depend on the row.
        const Field filled = pick(kFilled);
        const Field other = pick(kOthers);
        const Field paragraphField = pick(kParagraphs);
        switch (awkward) {
        case Awkward::None: break;
        case Awkward::BlankFilledValue: form.setText(filled, " "); break;
        case Awkward::SpacesFilledValue: form.setText(filled, spaces(2, 3)); break;
        case Awkward::EmptyOtherValue: form.setText(other, ""); break;
        case Awkward::SpacesOtherValue: form.setText(other, spaces(1, 3)); break;
        case Awkward::ValueEndingInSpaces:
            form.setText(pick(std::vector<Field>{filled, other}), "Ada" + spaces(1, 3));
            break;
        // Every paragraph kind writes a new paragraph of that kind into one randomly picked
        // paragraph field.
        default: form.setText(paragraphField, paragraph(awkward)); break;
        }
    }

private:
    // from must not be empty, because size() - 1 would wrap.
    template <typename T>
    T pick(const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(m_random)];
    }
    // Both bounds are inclusive: between(1, 3) can give 1, 2 or 3.
    std::size_t between(std::size_t low, std::size_t high)
    {
        return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
    }
    std::string spaces(std::size_t low, std::size_t high)
    {
        return std::string(between(low, high), ' ');
    }

    std::string paragraph(Awkward awkward)
    {
        static const std::vector<std::string> kWords = {"a",
                                                        "to",
                                                        "word",
                                                        "quill",
                                                        "sablemark",
                                                        "x.",
                                                        "(y)",
                                                        std::string(30, 'm'),
                                                        std::string(80, 'L')};
        // odd can be 0, which the loop never reaches, and a count of 1 leaves no gap at all, so
        // some paragraphs get no awkward run or break.
        const std::size_t count = between(1, 40);
        const std::size_t odd = between(0, count - 1);
        std::string text = pick(kWords);
        for (std::size_t n = 1; n < count; ++n) {
            if (n == odd && awkward == Awkward::LongRunInParagraph)
                text += spaces(8, 30);
            else if (n == odd && awkward == Awkward::ShortRunInParagraph)
                text += spaces(2, 7);
            else if (awkward == Awkward::TypedLineBreaks && between(0, 9) == 0)
                text += between(0, 1) ? "\r\n" : "\r\n\r\n";
            else if (n == odd && awkward == Awkward::SpaceBeforeTypedBreak)
                text += " \r\n";
            else
                text += " ";
            // Every gap is followed by a word, so the paragraph ends in a space only for
            // ParagraphEndingInSpaces.
            text += pick(kWords);
        }
        if (awkward == Awkward::ParagraphEndingInSpaces)
            text += spaces(1, 10);
        return text;
    }

    std::mt19937 m_random;
};

// Forms written, their files trimmed of trailing spaces as an editor does, opened and written
// again: the file as the writer wrote it, or a form whose file trims to the same bytes (then
// nothing tells the two apart), or a refusal; never a silently different file.
TEST_F(ReaderTest, trimmedFilesComeBackOrCannotBeToldApart)
{
    struct Row {
        const char* name;
        Awkward awkward;
        // The fewest of the row's 200 forms that must come back byte for byte.
        int leastRecovered;  // of 200
    };
    // A floor of 0 marks kinds whose trimmed file can match the trimmed file of another form.
    const std::vector<Row> kRows = {
        {"nothing awkward", Awkward::None, 200},
        {"blank filled value", Awkward::BlankFilledValue, 200},
        {"spaces as filled value", Awkward::SpacesFilledValue, 0},
        {"empty other value", Awkward::EmptyOtherValue, 200},
        {"spaces as other value", Awkward::SpacesOtherValue, 0},
        {"value ending in spaces", Awkward::ValueEndingInSpaces, 0},
        {"run of 8 to 30 spaces", Awkward::LongRunInParagraph, 190},
        {"run of 2 to 7 spaces", Awkward::ShortRunInParagraph, 190},
        {"paragraph ending in spaces", Awkward::ParagraphEndingInSpaces, 0},
        {"typed line breaks", Awkward::TypedLineBreaks, 140},
        {"space before a typed break", Awkward::SpaceBeforeTypedBreak, 190},
    };
    // One generator serves every row, so each row's forms also depend on the rows before it; the
    // fixed seed keeps all of them the same on every run.
    RandomForm random(20261213);
    for (const Row& row : kRows) {
        int recovered = 0;
        int ambiguous = 0;
        int refused = 0;
        for (int i = 0; i < 200; ++i) {
            MissionForm original;
            startUp(original);
            random.fill(original, row.awkward);
            const std::string first = build(original);
            const std::string trimmed = trimmedLines(first);
            const ReadOutcome read = readMissionFile(trimmed);
            // A refusal is an allowed result; only a silently different file is not.
            if (!read.ok()) {
                ++refused;
                continue;
            }
            MissionForm opened;
            startUp(opened, "Jan 1, 2000");
            applyMissionFile(opened, read, [&](Field field) { followChoice(opened, field); });
            const std::string again = build(opened);
            if (again == first) {
                ++recovered;
            } else {
                // A different rebuilt file must trim to the same bytes, which means the reader
                // picked another form with an identical trimmed file.
                ASSERT_EQ(trimmedLines(again), trimmed) << row.name << ", written:\n" << first;
                ++ambiguous;
            }
        }
        // The counts are printed for every row, even when it meets its floor.
        std::cout << row.name << ": " << recovered << " recovered, " << ambiguous << " ambiguous, "
                  << refused << " refused\n";
        EXPECT_GE(recovered, row.leastRecovered) << row.name;
    }
}

// The two kinds that trim to bytes only one form writes.
TEST_F(ReaderTest, trimmedFileGetsBackBlankValuesAndLostRunsOfSpaces)
{
    MissionForm original;
    startUp(original);
    // A single space in every field the writer would otherwise fill with "Not Entered".
    for (Field f :
         {Field("txtGenAuthor"), Field("txtGenContact"), Field("txtGenHomepage"),
          Field("txtGenReleaseDate"), Field("txtGenDescription"), Field("txtPlaLevelName"),
          Field("txtPlaFileName"), Field("txtLoaBase"), Field("txtLoaBuildTime")})
        original.setText(f, " ");
    // Runs of 8, 30 and 21 spaces inside paragraphs. Trimming can lose them, yet the rebuilt file
    // must match byte for byte.
    original.setText("txtLoaInstructions", std::string(66, 'x') + std::string(8, ' ') + "y");
    original.setText("txtCopPart2",
                     "Thanks to " + words(12, "Ada") + std::string(30, ' ') + words(20, "Rook"));
    original.setText("txtGenDescription", std::string(30, 'd') + std::string(21, ' ') + "e");
    const std::string first = build(original);
    const ReadOutcome read = readMissionFile(trimmedLines(first));
    ASSERT_TRUE(read.ok()) << read.error;
    MissionForm opened;
    startUp(opened);
    applyMissionFile(opened, read, [&](Field field) { followChoice(opened, field); });
    EXPECT_EQ(build(opened), first);
}

struct MalformedCase {
    std::string name;
    std::function<std::string()> bytes;
    std::size_t line;
    // A piece of text that describe() must contain.
    std::string says;
    Errc code = Errc::NotInLayout;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// Replaces the first occurrence only. A missing pattern fails the case but still returns the file
// unchanged, so the row goes on.
std::string goldenWith(const std::string& from, const std::string& to)
{
    std::string bytes = kGolden;
    const std::size_t at = bytes.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "not in the golden file: " << from;
    else
        bytes.replace(at, from.size(), to);
    return bytes;
}

// The first count lines of the start-up file, each ending in CR LF; count must not exceed its line
// count.
std::string firstLines(std::size_t count)
{
    std::string bytes;
    const std::vector<std::string> lines = test::linesOf(kGolden);
    for (std::size_t i = 0; i < count; ++i)
        bytes += lines[i] + "\r\n";
    return bytes;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, isRefusedNamingTheLineAndSetsNothing)
{
    const MalformedCase& c = GetParam();
    const ReadOutcome read = readMissionFile(c.bytes());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->line, c.line) << read.error;
    // Line errors also need their code and a detail starting "expected "; whole-file refusals are
    // checked by their message alone.
    if (c.line > 0) {
        EXPECT_EQ(read.error->code, c.code) << read.error;
        EXPECT_TRUE(read.error->detail.starts_with("expected ")) << read.error;
    }
    EXPECT_NE(describe(*read.error).find(c.says), std::string::npos) << read.error;
    // A refused file leaves every value empty, never a partly read set.
    for (const std::string& value : read.values)
        EXPECT_EQ(value, "");
}

const std::vector<MalformedCase> kMalformed = {
    {"empty file", [] { return std::string(); }, 0, "empty"},
    {"only a byte order mark", [] { return std::string("\xEF\xBB\xBF"); }, 0, "empty"},
    {"binary data", [] { return goldenWith("Map   ", std::string("Map\0\0\0", 6)); }, 0, "binary"},
    {"one byte over the limit", [] { return std::string(kMaxMissionFileSize + 1, '='); }, 0,
     "is 262,145 bytes, larger than 256 KiB"},
    {"some other text file", [] { return std::string("Dear diary,\r\n"); }, 1, "divider"},
    // A wrapped line never holds a CR: the wrapper ends a piece there. A line end that lost its
    // LF, or a byte turned into CR.
    {"lone CR at the start of a wrapped line", [] { return goldenWith("(Instructions", "\r(Ins"); },
     44, "a carriage return on its own after \"\""},
    {"lone CR inside a wrapped line", [] { return goldenWith("zip \r\nto make", "zip \rto make"); },
     44,
     "found a carriage return on its own after \"... how to run this mission. Files should be "
     "set up in the zip \""},
    {"lone CR at the end of a wrapped line", [] { return goldenWith("zip \r\n", "zip \r\r\n"); },
     44, "a carriage return on its own"},
    {"lone CR in a wrapped line of a trimmed file",
     [] {
         std::string bytes = goldenWith("Pemberine \r\n", "Pemberine\r\n");
         return bytes.replace(bytes.find("where \r\n"), 8, "where\r\r\n");
     },
     45,
     "a carriage return on its own after \"...mple as possible. You should not have to "
     "tell the user where\""},
    {"lone CR in the description",
     [] { return goldenWith(": Not Entered\r\n\r\nBr", ": Not\rEntered\r\n\r\nBr"); }, 10,
     "a carriage return on its own after \"Description             : Not\""},
    {"lone CR in the last copyright paragraph line",
     [] { return goldenWith("just make it clear)", "just\rmake it clear)"); }, 58,
     "a carriage return on its own"},
    {"lone CR in a wrapped line of a file with LF line ends",
     [] {
         // A lone CR is put inside "it is free" before the file is turned into LF line ends.
         std::string lf = goldenWith("it is free", "it\ris free");
         // Removing every LF leaves each old line end as a lone CR.
         lf.erase(std::remove(lf.begin(), lf.end(), '\n'), lf.end());
         std::string out;
         for (std::size_t i = 0; i < lf.size(); ++i)
             out += lf[i] == '\r' && lf.compare(i, 3, "\ris") != 0 ? '\n' : lf[i];
         return out;
     },
     55, "a carriage return on its own after \"it\""},
    {"date line without its space", [] { return goldenWith(" Jun 12", "Jun 12"); }, 2,
     "a space and the date"},
    {"misspelt label", [] { return goldenWith("Contact Info ", "Contakt Info "); }, 6,
     "\"Contact Info            : \""},
    {"missing empty line", [] { return goldenWith("\r\n\r\nDescription", "\r\nDescription"); }, 9,
     "an empty line"},
    {"label moved by a space", [] { return goldenWith("Map                     :", "Map :"); }, 23,
     "\"Map                     : \""},
    {"another game", [] { return goldenWith("Gloamreach: The Sablemark", "Other Game"); }, 18,
     "Gloamreach: The Sablemark"},
    {"cut off in the playing section", [] { return firstLines(30); }, 31, "ends early",
     Errc::EndsEarly},
    {"cut off inside a label", [] { return firstLines(20) + "Difficulty Sett"; }, 21,
     "ends early, at line 21: expected a line starting \"Difficulty Settings     : \", found "
     "\"Difficulty Sett\"",
     Errc::EndsEarly},
    {"cut off inside a divider", [] { return firstLines(39) + "====="; }, 40, "ends early",
     Errc::EndsEarly},
    {"cut off inside the instructions", [] { return firstLines(45); }, 46,
     "an empty line after the paragraph", Errc::EndsEarly},
    {"a whole wrong last line is no cut", [] { return firstLines(20) + "Dificulty"; }, 21,
     "Line 21", Errc::NotInLayout},
    {"third copyright part changed", [] { return goldenWith("Corvalin Studios", "Someone Else"); },
     60, "Corvalin Studios"},
    {"text after the closing line", [] { return kGolden + "P.S.\r\n"; }, 64, "the end of the file"},
    {"not UTF-8 after the byte order mark",
     [] { return "\xEF\xBB\xBF" + goldenWith("Author                  : Not", "Author : \xC3("); },
     5, "UTF-8"},
    {"bad UTF-8 counted in the lines the file has",
     [] { return std::string("\xEF\xBB\xBF=\n\rx\r\n\xC3("); }, 2, "UTF-8"},
    {"lone surrogate in UTF-16", [] { return std::string("\xFF\xFE=\0\r\0\n\0\x00\xD8x\0", 12); },
     2, "UTF-16"},
    {"odd byte at the end of UTF-16", [] { return std::string("\xFE\xFF\0=\0\r\0\n\0", 9); }, 2,
     "UTF-16"},
    {"zero character in UTF-16", [] { return std::string("\xFF\xFE=\0\0\0", 6); }, 0, "binary"},
    {"only a UTF-16 byte order mark", [] { return std::string("\xFF\xFE"); }, 0, "empty"},
    {"quote of a UTF-8 line keeps its characters",
     [] {
         // The whole file is converted from Windows-1252 to UTF-8, then the homepage line gets
         // characters that only UTF-8 can hold; the quote in the error must show them unchanged.
         std::string utf8 = fromCp1252(goldenWith("Homepage                : Not Entered", "@"));
         return utf8.replace(utf8.find('@'), 1, "Home page: \xE6\x9E\x97\xC2\x81 \xE2\x86\x92 end");
     },
     7, "found \"Home page: \u6797\u0081 \u2192 end\""},
    {"quote of a Windows-1252 line", [] { return goldenWith("Homepage   ", "Home\xA9page   "); }, 7,
     "found \"Home\u00A9page"},
};

// Rows are named by test::kRowName.
INSTANTIATE_TEST_SUITE_P(Files, Malformed, ::testing::ValuesIn(kMalformed), test::kRowName);

TEST(ApplyMissionFile, leavesTheFormAloneForARefusedFile)
{
    MissionForm form;
    startUp(form);
    form.setText("txtGenAuthor", "Ada");
    int changes = 0;
    // Counts every change notice from the form.
    form.addListener([&](const ControlState&) { ++changes; });
    // The text is refused, and no callback is passed: applying a refused read must change nothing
    // and notify nothing.
    applyMissionFile(form, readMissionFile("not a mission file"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(form.text("txtGenAuthor"), "Ada");
}

}  // namespace
}  // namespace quillwright
