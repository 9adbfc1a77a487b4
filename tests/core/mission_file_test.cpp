// SPDX-License-Identifier: MIT
#include "quillwright/mission_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "temp_folder.h"

namespace quillwright {
namespace {

namespace fs = std::filesystem;

const std::string kGolden =
    test::readBytes(fs::path(QUILLWRIGHT_TEST_DATA) / "startup_jun_12_1999.txt");

// The form as start-up leaves it, on a day whose date text is "Jun 12, 1999".
void startUp(MissionForm& form)
{
    form.setText("txtGenDate", "Jun 12, 1999");
    form.setText("txtGenReleaseDate", "Jun 12, 1999");
    fillListsAndDefaults(form);
}

std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

bool hasLine(const std::string& bytes, const std::string& line)
{
    const auto lines = linesOf(bytes);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MissionFileTest : public ::testing::Test {
protected:
    MissionFileTest() { startUp(m_form); }

    WriteOutcome write(const fs::path& path)
    {
        return WriteMissionFile(m_form, path.string(), m_scratch);
    }

    MissionForm m_form;
    test::TempFolder m_folder;
    test::TempFolder m_scratchFolder;
    ScratchFile m_scratch{m_scratchFolder / "ya.qvx"};
    fs::path m_out = m_folder / "Mission-Info.txt";
};

TEST_F(MissionFileTest, startUpStateGivesTheGoldenFile)
{
    ASSERT_EQ(linesOf(kGolden).size(), 63u);
    const WriteOutcome outcome = write(m_out);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_TRUE(outcome.unencodable.empty());
    EXPECT_EQ(test::readBytes(m_out), kGolden);
    EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Mission-Info.txt"});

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
    test::writeBytes(m_out, std::string(5000, 'x'));
    ASSERT_TRUE(write(m_out).ok());
    const std::string first = test::readBytes(m_out);
    ASSERT_TRUE(write(m_out).ok());
    EXPECT_EQ(test::readBytes(m_out), first);
    EXPECT_EQ(first, kGolden);
}

TEST_F(MissionFileTest, writesWhatTheUserEntered)
{
    m_form.setText("txtGenDescription", std::string(45, 'a') + " " + std::string(8, 'b'));
    m_form.setText("cboPlaBriefing", "Perhaps");
    m_form.setEnabled("txtPlaLength", true);
    m_form.setText("txtPlaLength", "");
    m_form.setEnabled("txtPlaFileSize", true);
    m_form.setText("txtPlaFileSize", "12 KB");
    m_form.setEnabled("txtPlaDiffInfo", true);
    m_form.setText("txtLoaInstructions", "Unzip into the missions folder.");
    m_form.setText("txtGenDate", "");

    ASSERT_TRUE(write(m_out).ok());
    const std::string file = test::readBytes(m_out);
    EXPECT_EQ(linesOf(file).at(1), " ");
    EXPECT_TRUE(hasLine(file, "Description             : " + std::string(45, 'a') + " " +
                                  std::string(8, 'b')));
    EXPECT_TRUE(hasLine(file, "Briefing                : Perhaps"));
    EXPECT_TRUE(hasLine(file, "     Length             : "));
    EXPECT_TRUE(hasLine(file, "     Size               : 12 KB"));
    EXPECT_TRUE(hasLine(file, "Difficulty Level Info   : (Names of Difficulty Levels, if "
                              "applicable)"));
    EXPECT_NE(file.find("\r\n\r\nUnzip into the missions folder.\r\n\r\n===="), std::string::npos);
    EXPECT_EQ(m_form.text("txtPlaLength"), "");
}

TEST_F(MissionFileTest, longDescriptionContinuesUnderItsFirstCharacter)
{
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
    const fs::path real = m_folder / "real.txt";
    test::writeBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    fs::create_symlink("real.txt", m_out);

    ASSERT_TRUE(write(m_out).ok());
    EXPECT_TRUE(fs::is_symlink(m_out));
    EXPECT_EQ(test::readBytes(real), kGolden);
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Each failure must name the path and the reason, and leave the earlier file as it was.
class MissionFileFailure : public MissionFileTest {
protected:
    void SetUp() override { test::writeBytes(m_out, kEarlier); }

    void expectFailure(const WriteOutcome& outcome, const std::string& path,
                       const std::string& reason)
    {
        EXPECT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error.find(path), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find(reason), std::string::npos) << outcome.error;
        expectEarlierFileIntact();
    }

    void expectEarlierFileIntact()
    {
        EXPECT_EQ(test::readBytes(m_out), kEarlier);
        EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Mission-Info.txt"});
    }

    const std::string kEarlier = "the earlier file\r\n";
};

TEST_F(MissionFileFailure, missingFolder)
{
    const fs::path path = m_folder / "no-such-folder" / "Mission-Info.txt";
    expectFailure(write(path), path.string(), "No such file or directory");
}

TEST_F(MissionFileFailure, folderAsThePath)
{
    expectFailure(write(m_folder.path()), m_folder.path().string(), "Is a directory");
}

TEST_F(MissionFileFailure, fileNobodyMayWrite)
{
    fs::permissions(m_out, fs::perms::owner_read, fs::perm_options::replace);
    expectFailure(write(m_out), m_out.string(), "Permission denied");
}

TEST_F(MissionFileFailure, unwritableScratchFolder)
{
    test::writeBytes(m_scratchFolder / "file", "");
    m_scratch = ScratchFile(m_scratchFolder / "file" / "ya.qvx");
    expectFailure(write(m_out), m_scratch.path().string(), "Not a directory");
}

// Runs `body` in a child process as an ordinary user (root ignores folder permissions) and
// exits with 0 when the write failed as `reason` says.
void runAsOrdinaryUser(const std::function<WriteOutcome()>& body, const std::string& reason)
{
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        std::_Exit(3);
    const WriteOutcome outcome = body();
    std::_Exit(!outcome.ok() && outcome.error.find(reason) != std::string::npos ? 0 : 1);
}

TEST_F(MissionFileFailure, readOnlyFolder)
{
    fs::permissions(m_scratchFolder.path(), fs::perms::all, fs::perm_options::replace);
    fs::permissions(m_folder.path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    EXPECT_EXIT(runAsOrdinaryUser([&] { return write(m_out); }, "Permission denied"),
                ::testing::ExitedWithCode(0), "");
    expectEarlierFileIntact();
}

TEST_F(MissionFileFailure, writeThatFailsPartWay)
{
    const auto body = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteOutcome outcome = write(m_out);
        std::_Exit(!outcome.ok() && outcome.error.find("File too large") != std::string::npos ? 0
                                                                                              : 1);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
    expectEarlierFileIntact();
}

}  // namespace
}  // namespace quillwright
