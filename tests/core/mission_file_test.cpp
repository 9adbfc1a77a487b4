// SPDX-License-Identifier: MIT
#include "quillwright/mission_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "mission_file_fixture.h"

namespace quillwright {
namespace {

namespace fs = std::filesystem;

using test::folderEntries;
using test::hasLine;
using test::kGolden;
using test::MissionFileTest;

TEST_F(MissionFileTest, startUpStateGivesTheGoldenFile)
{
    // The golden file has 63 lines; writing the start-up form must reproduce it byte for byte and
    // leave only the output file in the folder, with no temporary file beside it.
    ASSERT_EQ(test::linesOf(kGolden).size(), 63u);
    const WriteOutcome outcome = write(m_out);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_TRUE(outcome.unencodable.empty());
    EXPECT_EQ(test::readBytes(m_out), kGolden);
    EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Mission-Info.txt"});

    // Start-up fills the eight text fields with "Not Entered", the two size fields with "n/a" and
    // the difficulty field with its placeholder, and writing changes none of them.
    for (std::string_view name :
         {"txtGenAuthor", "txtGenContact", "txtGenHomepage", "txtGenDescription", "txtPlaLevelName",
          "txtPlaFileName", "txtLoaBase", "txtLoaBuildTime"})
        EXPECT_EQ(m_form.text(name), "Not Entered") << name;
    EXPECT_EQ(m_form.text("txtPlaLength"), "n/a");
    EXPECT_EQ(m_form.text("txtPlaFileSize"), "n/a");
    EXPECT_EQ(m_form.text("txtPlaDiffInfo"), "(Names of Difficulty Levels, if applicable)");
}

TEST_F(MissionFileTest, secondRunReplacesTheFileWithTheSameBytes)
{
    // The 5000 bytes already there are longer than the golden file, so any of them left past the
    // new end would show up in the comparison below.
    test::writeBytes(m_out, std::string(5000, 'x'));
    ASSERT_TRUE(write(m_out).ok());
    const std::string first = test::readBytes(m_out);
    ASSERT_TRUE(write(m_out).ok());
    EXPECT_EQ(test::readBytes(m_out), first);
    EXPECT_EQ(first, kGolden);
}

TEST_F(MissionFileTest, writesWhatTheUserEntered)
{
    // A 54-character description, one space between its words, still goes out on one line, as the
    // check below shows.
    m_form.setText("txtGenDescription", std::string(45, 'a') + " " + std::string(8, 'b'));
    m_form.setText("cboPlaBriefing", "Perhaps");
    m_form.setEnabled("txtPlaLength", true);
    // An enabled, empty Length writes its label with nothing after it, and the form keeps the
    // empty text.
    m_form.setText("txtPlaLength", "");
    m_form.setEnabled("txtPlaFileSize", true);
    m_form.setText("txtPlaFileSize", "12 KB");
    // Difficulty info, enabled but never typed in, still writes its placeholder text.
    m_form.setEnabled("txtPlaDiffInfo", true);
    m_form.setText("txtLoaInstructions", "Unzip into the missions folder.");
    m_form.setText("txtGenDate", "");

    ASSERT_TRUE(write(m_out).ok());
    const std::string file = test::readBytes(m_out);
    // With txtGenDate emptied, the file's second line is a single space.
    EXPECT_EQ(test::linesOf(file).at(1), " ");
    EXPECT_TRUE(hasLine(file, "Description             : " + std::string(45, 'a') + " " +
                                  std::string(8, 'b')));
    EXPECT_TRUE(hasLine(file, "Briefing                : Perhaps"));
    EXPECT_TRUE(hasLine(file, "     Length             : "));
    EXPECT_TRUE(hasLine(file, "     Size               : 12 KB"));
    EXPECT_TRUE(hasLine(file, "Difficulty Level Info   : (Names of Difficulty Levels, if "
                              "applicable)"));
    // The instructions stand apart, with an empty line before them and another before the "===="
    // line.
    EXPECT_NE(file.find("\r\n\r\nUnzip into the missions folder.\r\n\r\n===="), std::string::npos);
    EXPECT_EQ(m_form.text("txtPlaLength"), "");
}

TEST_F(MissionFileTest, longDescriptionContinuesUnderItsFirstCharacter)
{
    // Too long for one line, so it breaks after "routes " (the space stays before CR LF) and goes
    // on under 26 spaces, the width of "Description             : ".
    m_form.setText("txtGenDescription",
                   "A daring raid on the old keep at dawn, with three routes in and "
                   "one way out.");
    ASSERT_TRUE(write(m_out).ok());
    const std::string file = test::readBytes(m_out);
    EXPECT_NE(file.find("Description             : A daring raid on the old keep at dawn, "
                        "with three routes \r\n"
                        "                          in and one way out.\r\n\r\n"
                        "Briefing                : No\r\n"),
              std::string::npos)
        << file;
}

TEST_F(MissionFileTest, charactersOutsideTheCodePageBecomeQuestionMarksAndAreReported)
{
    // ë and € have a byte in the code page and the CJK character and snowmen do not, so each of
    // those becomes '?'; unencodable lists each affected field once, in this order, even where one
    // field has two such characters.
    m_form.setText("txtGenAuthor", "Zo\u00EB \u6797");
    m_form.setText("txtCopPart2", "\u2603\u2603 snow \u20AC");
    const WriteOutcome outcome = write(m_out);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    const std::string file = test::readBytes(m_out);
    EXPECT_TRUE(hasLine(file, "Author                  : Zo\xEB ?"));
    EXPECT_TRUE(hasLine(file, "?? snow \x80"));
    EXPECT_EQ(outcome.unencodable, (std::vector<std::string>{"txtGenAuthor", "txtCopPart2"}));
    EXPECT_EQ(m_form.text("txtGenAuthor"), "Zo\u00EB \u6797") << "the form keeps the text";
}

TEST_F(MissionFileTest, writesThroughASymlinkAndKeepsPermissions)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs symbolic links and POSIX permissions";
#else
    const fs::path real = m_folder / "real.txt";
    test::writeBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // m_out is a relative link to real.txt; writing goes through it, so the link stays a link and
    // real.txt gets the golden bytes with its owner-read-write, group-read mode kept.
    fs::create_symlink("real.txt", m_out);

    ASSERT_TRUE(write(m_out).ok());
    EXPECT_TRUE(fs::is_symlink(m_out));
    EXPECT_EQ(test::readBytes(real), kGolden);
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

}  // namespace
}  // namespace quillwright
