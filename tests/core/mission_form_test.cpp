// SPDX-License-Identifier: MIT
#include "quillwright/mission_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "quillwright/error.h"
#include "quillwright/output_path.h"
#include "quillwright/paths.h"
#endif

namespace quillwright {
namespace {

// Each drop-down starts with the text "No", no chosen item (index -1) and an empty item list, so
// nothing can be chosen until the lists are filled.
TEST(MissionForm, holdsTheControlsWithTheirStartValues)
{
    const MissionForm form;
    for (const ControlState& s : form.controls()) {
        if (s.kind == ControlKind::DropDown) {
            EXPECT_EQ(s.text, "No") << s.name;
            EXPECT_EQ(s.listIndex, -1) << s.name;
            EXPECT_TRUE(s.items.empty()) << s.name;
        }
    }
    // These boxes start empty; the dates and instructions are not set by the constructor itself.
    for (std::string_view name :
         {"txtGenDate", "txtGenReleaseDate", "txtLoaInstructions", "txtCopPart2"})
        EXPECT_EQ(form.text(name), "") << name << " is filled in at start-up";
    // These boxes start disabled, including txtCopPart3, which still holds its start text.
    for (std::string_view name :
         {"txtPlaGame", "txtPlaDiffInfo", "txtPlaFileSize", "txtPlaLength", "txtCopPart3"})
        EXPECT_FALSE(form.enabled(name)) << name;
    EXPECT_EQ(form.text("txtCopPart1"), "This level is \u00A9 by (your name & date) ");
    EXPECT_EQ(form.text("txtCopPart3"),
              "This level was not made and is not supported by Corvalin Studios or Pemberine "
              "\r\nInteractive.\r\n");
}

TEST(MissionForm, outputFileStartsInTheHomeFolder)
{
#ifdef _WIN32
    // The Documents known folder: output_path_test.cpp moves it and follows it.
    const std::string text = MissionForm().text("txtCreOutputFile");
    // On Windows the default comes from defaultOutputFolder(), and it must not fall back to the
    // root of drive C.
    EXPECT_EQ(text, utf8(defaultOutputFolder() / "Mission-Info.txt"));
    EXPECT_NE(text, "C:\\Mission-Info.txt");
#else
    // HOME is saved here and restored at the end, so that setting and unsetting it below does not
    // leak into later tests.
    const char* saved = std::getenv("HOME");
    const std::string home = saved ? saved : "";
    // An absolute HOME gets the file name appended to it; a relative or missing HOME is not used,
    // which leaves the file in the root folder.
    const std::pair<const char*, std::string> cases[] = {
        {"/home/ann", "/home/ann/Mission-Info.txt"},
        {"relative", "/Mission-Info.txt"},
        {nullptr, "/Mission-Info.txt"},
    };
    for (const auto& [value, expected] : cases) {
        // The 1 lets setenv overwrite a value that is already set.
        value ? ::setenv("HOME", value, 1) : ::unsetenv("HOME");
        EXPECT_EQ(MissionForm().text("txtCreOutputFile"), expected) << (value ? value : "unset");
    }
    saved ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
#endif
}

TEST(MissionForm, notifiesEveryChangeOnceAndNoUnchangedValue)
{
    MissionForm form;
    std::vector<std::string> seen;
    form.addListener([&](const ControlState& s) { seen.push_back(s.name + "=" + s.text); });

    // A second identical setText, or a second identical setEnabled, is no change and must not
    // notify.
    form.setText("txtGenAuthor", "Ada");
    form.setText("txtGenAuthor", "Ada");
    // Enabling notifies with the box's current text, which shows that txtPlaLength starts as
    // "(length)".
    form.setEnabled("txtPlaLength", true);
    form.setEnabled("txtPlaLength", true);
    // addItem notifies even though the text stays "No", because the item list did change.
    form.addItem("cboPlaMap", "No", 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"txtGenAuthor=Ada", "txtPlaLength=(length)",
                                              "cboPlaMap=No"}));
}

TEST(MissionForm, addingItemsChoosesNoneAndChoosingSetsTheText)
{
    MissionForm form;
    form.addItem("cboPlaBriefing", "No", 0);
    form.addItem("cboPlaBriefing", "Yes", 1);
    // Adding items chooses none of them: the index stays -1 even though the text "No" matches the
    // first item.
    EXPECT_EQ(form.listIndex("cboPlaBriefing"), -1);
    EXPECT_EQ(form.control("cboPlaBriefing").items, (std::vector<std::string>{"No", "Yes"}));

    form.chooseItem("cboPlaBriefing", 1);
    EXPECT_EQ(form.listIndex("cboPlaBriefing"), 1);
    EXPECT_EQ(form.text("cboPlaBriefing"), "Yes");

    // Inserting at position 0 moves the chosen "Yes" from index 1 to index 2: the choice tracks
    // the item, not the position.
    form.addItem("cboPlaBriefing", "Maybe", 0);
    EXPECT_EQ(form.listIndex("cboPlaBriefing"), 2) << "the choice follows its item";
}

// What a pasted or dictated line break becomes in a one-line box, and where the cursor goes.
TEST(MissionForm, oneLineTextsLoseTheirLineBreaks)
{
    struct Case {
        std::string text;
        std::string oneLine;
    };
    // CR LF, a lone LF and a lone CR each become one space, and so do U+2028, U+2029, U+0085, VT
    // and FF. Breaks at the start or end are dropped, so "\r\n\nName" gives "Name". Two breaks in
    // the middle give two spaces, as in "Two\r\n\r\nbreaks". Tabs stay.
    const Case cases[] = {
        {"Pasted One\r\nPasted Two\r\n", "Pasted One Pasted Two"},
        {"Pasted One\nPasted Two\n", "Pasted One Pasted Two"},
        {"Old\rMac", "Old Mac"},
        {"\r\n\nName", "Name"},
        {"Two\r\n\r\nbreaks", "Two  breaks"},
        {"LF\n\rCR", "LF  CR"},
        {" spaced \r\n", " spaced "},
        {"\r\n", ""},
        {"", ""},
        {"Tab\tstays\t", "Tab\tstays\t"},
        {"Caf\u00e9\u2028Bar\u2029Baz\u0085Qux\vQuux\fEnd", "Caf\u00e9 Bar Baz Qux Quux End"},
        // Neighbours of the separators, and a character ending in the byte that ends next line.
        {"\u2027\u202a\u0185", "\u2027\u202a\u0185"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asOneLine(c.text), c.oneLine) << c.text;

    struct Cursor {
        std::string text;
        std::size_t before;
        std::size_t after;
    };
    // The text "ab\r\ncd" becomes "ab cd". A cursor at 2, before the CR, stays at 2. At 3, between
    // CR and LF, it stays at 3, just after the space. At 4 it moves back to 3, and at 6 it moves
    // to 5. Dropped leading or trailing breaks pull the cursor back by their length, so "\nab" at
    // 2 gives 1.
    const Cursor cursors[] = {
        {"ab\r\ncd", 2, 2}, {"ab\r\ncd", 3, 3}, {"ab\r\ncd", 4, 3},
        {"ab\r\ncd", 6, 5}, {"\nab", 0, 0},     {"\nab", 1, 0},
        {"\nab", 2, 1},     {"ab\n", 3, 2},     {"\n\n", 1, 0},
    };
    // The position is passed by pointer and updated in place; the returned text is not needed
    // here.
    for (const Cursor& c : cursors) {
        std::size_t position = c.before;
        asOneLine(c.text, &position);
        EXPECT_EQ(position, c.after) << c.text << " at " << c.before;
    }
}

TEST(MissionForm, oneLineControlsNeverHoldALineBreak)
{
    MissionForm form;
    std::vector<std::string> seen;
    form.addListener([&](const ControlState& s) { seen.push_back(s.name + "=" + s.text); });
    // Each field in kFieldTable is enabled and given the same two-line text. MultiLine fields keep
    // it byte for byte; every other kind holds it as one line.
    for (const FieldInfo& info : kFieldTable) {
        const Field field(info.name);
        form.setEnabled(field, true);
        form.setText(field, "One\r\nTwo\n");
        if (info.kind == FieldKind::MultiLine)
            EXPECT_EQ(form.text(field), "One\r\nTwo\n") << info.name;
        else
            EXPECT_EQ(form.text(field), "One Two") << info.name;
    }
    // Text that becomes the value already held, once its breaks are turned into spaces, counts as
    // no change and is not notified.
    seen.clear();
    form.setText("txtGenAuthor", "One Two\r\n");
    EXPECT_TRUE(seen.empty()) << "the same one line is no change";
}

TEST(MissionForm, rejectsUnknownNamesAndPositions)
{
    MissionForm form;
    // A misspelt name written in the source does not compile; one learnt at run time throws.
    EXPECT_THROW(form.setText(std::string_view("txtNoSuchBox"), "x"), std::out_of_range);
    EXPECT_FALSE(Field::find("txtNoSuchBox").has_value());
    // cboPlaMap has no items here, so inserting at 1 and choosing 0 are both past the end. Giving
    // an item to a box that is not a drop-down is invalid_argument instead.
    EXPECT_THROW(form.addItem("cboPlaMap", "Yes", 1), std::out_of_range);
    EXPECT_THROW(form.addItem("txtGenAuthor", "Yes", 0), std::invalid_argument);
    EXPECT_THROW(form.chooseItem("cboPlaMap", 0), std::out_of_range);
}

}  // namespace
}  // namespace quillwright
