// SPDX-License-Identifier: MIT
#include "quillwright/paragraph_wrap.h"
#include "quillwright/scratch_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "quillwright/mission_form.h"
#include "temp_folder.h"

namespace quillwright {
namespace {

namespace fs = std::filesystem;

// Used by the POSIX-only cases.
[[maybe_unused]] std::string word(std::size_t letters, char letter)
{
    // Repeats `letter` `letters` times, so word(3, 'b') gives "bbb"; the two-process case uses it
    // to build paragraphs whose word lengths it controls.
    return std::string(letters, letter);
}

// The error a paragraph wrapped through `scratch` ends in; nothing when it is wrapped.
std::optional<Error> wrapFailure(const ScratchFile& scratch, std::string& out)
{
    // Any text written to `out` before a Failure stays there, so callers can check that a failed
    // wrap wrote nothing.
    try {
        WriteWrappedParagraph("text", FlushTest::Paragraph, "", out, scratch);
    } catch (const Failure& e) {
        return e.error();
    }
    return std::nullopt;
}
TEST(WrapScratchFile, staysOnDiskHoldingOnePiecePerLine)
{
    test::TempFolder folder;
    ScratchFile scratch(folder / "ya.qvx");
    std::string out;
    WriteWrappedParagraph("a longer paragraph first", FlushTest::Paragraph, "", out, scratch);
    WriteWrappedParagraph("two  words", FlushTest::Paragraph, "", out, scratch);
    // Only the second paragraph's pieces remain, each ended by CR LF except the last, so each wrap
    // replaces the file's content rather than adding to it.
    EXPECT_EQ(test::readBytes(scratch.path()), "two \r\n \r\nwords");
    EXPECT_TRUE(scratch.remove());
    EXPECT_FALSE(std::filesystem::exists(scratch.path()));
    // A second remove finds nothing left to delete and reports false.
    EXPECT_FALSE(scratch.remove());
}

TEST(WrapScratchFile, unwritableScratchThrowsNamingTheFile)
{
    test::TempFolder folder;
    test::writeBytes(folder / "plain-file", "x");
    // The scratch file's parent is a plain file, so creating the scratch file must fail at the
    // write step with the platform's file-as-folder code.
    ScratchFile scratch(folder / "plain-file" / "ya.qvx");
    std::string out;
    test::expectError(wrapFailure(scratch, out), Step::WriteScratch, scratch.path(),
                      test::kFileAsFolder);
    EXPECT_TRUE(out.empty());
}

#ifndef _WIN32

using test::kOtherUser;
using test::kUser;

// Sets an environment variable (or unsets it, for nullptr) until the end of the scope.
class ScopedEnv {
public:
    // Only the name pointer is kept, so the caller's string must outlive this object; the old
    // value is copied because setenv may replace the storage getenv returned.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was unset before the scope is unset again rather than set to an empty value.
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    // lstat reports a link's own mode, not its target's; 07777 keeps the permission, setuid,
    // setgid and sticky bits, and a missing path reads as 0, which no case expects.
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

constexpr const char* kRuntime = "@runtime";  // stands for the test's runtime folder
constexpr const char* kAccount = "@account";  // stands for the account's home folder

// One row of the folder-choice table: the runtime folder's mode and owner, the three variables to
// set, and the scratch path that must result.
struct FolderCase {
    std::string name;
    mode_t runtimeMode;
    uid_t runtimeOwner;  // 0: the user running the test
    // XDG_RUNTIME_DIR, XDG_CACHE_HOME, HOME; nullptr unsets.
    std::array<const char*, 3> environment;
    std::string expected;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// By these rows, the runtime folder is used only when it is absolute, mode 0700 and the user's
// own; otherwise an absolute cache home is used, then an absolute HOME's .cache, then the
// account's home from the user database.
const std::vector<FolderCase> kFolderCases = {
    {"runtime folder of the user's own", 0700, 0, {kRuntime, "/c", "/h"}, "@runtime/ya.qvx"},
    {"runtime folder others may read", 0755, 0, {kRuntime, "/c", "/h"}, "/c/quillwright/ya.qvx"},
    {"runtime folder of another user",
     0700,
     kOtherUser,
     {kRuntime, "/c", "/h"},
     "/c/quillwright/ya.qvx"},
    {"relative runtime folder", 0700, 0, {"run", nullptr, "/h"}, "/h/.cache/quillwright/ya.qvx"},
    {"relative cache home", 0700, 0, {nullptr, "cache", "/h"}, "/h/.cache/quillwright/ya.qvx"},
    {"HOME unset", 0700, 0, {nullptr, nullptr, nullptr}, "@account/.cache/quillwright/ya.qvx"},
    {"HOME empty", 0700, 0, {nullptr, nullptr, ""}, "@account/.cache/quillwright/ya.qvx"},
    {"HOME relative", 0700, 0, {nullptr, nullptr, "."}, "@account/.cache/quillwright/ya.qvx"},
};

class ScratchFolderChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ScratchFolderChoice, picksAFolderOfTheUsersOwn)
{
    const FolderCase& c = GetParam();
    // Handing the folder to another uid needs root, so ordinary runs skip that row.
    if (c.runtimeOwner != 0 && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    test::TempFolder runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), c.runtimeMode), 0);
    if (c.runtimeOwner != 0) {
        ASSERT_EQ(::chown(runtime.path().c_str(), c.runtimeOwner, c.runtimeOwner), 0);
    }
    // Turns the runtime marker into the temporary folder's real path and passes other values,
    // including nullptr, unchanged; the returned pointer stays valid while `runtime` lives.
    const auto value = [&](const char* v) {
        return v && std::string_view(v) == kRuntime ? runtime.path().c_str() : v;
    };
    // The three scopes restore the caller's environment in reverse order once the test ends, after
    // the check below has run.
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", value(c.environment[0]));
    const ScopedEnv cacheEnv("XDG_CACHE_HOME", value(c.environment[1]));
    const ScopedEnv homeEnv("HOME", value(c.environment[2]));

    std::string expected = c.expected;
    // For example "@runtime/ya.qvx" becomes the runtime folder's path followed by "/ya.qvx".
    if (expected.starts_with(kRuntime))
        expected.replace(0, std::strlen(kRuntime), runtime.path().string());
    if (expected.starts_with(kAccount))
        expected.replace(0, std::strlen(kAccount), ::getpwuid(::geteuid())->pw_dir);
    EXPECT_EQ(ScratchFile::inUserFolder().path(), fs::path(expected));
}

// Each instance is named from its row, so "HOME unset" appears as HOME_unset.
INSTANTIATE_TEST_SUITE_P(Environments, ScratchFolderChoice, ::testing::ValuesIn(kFolderCases),
                         test::kRowName);

// The program's folder under a cache home of the test's own.
class ScratchProgramFolder : public ::testing::Test {
protected:
    ScratchFile userScratch()
    {
        // With no runtime folder the cache home decides, and both variables are restored as soon
        // as the path has been chosen.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        const ScopedEnv cache("XDG_CACHE_HOME", m_cache.path().c_str());
        return ScratchFile::inUserFolder();
    }
    std::string wrap(const ScratchFile& scratch)
    {
        std::string out;
        WriteWrappedParagraph("two  words", FlushTest::Paragraph, "", out, scratch);
        return out;
    }

    test::TempFolder m_cache;
    // Declared after m_cache, so m_cache is constructed first and this path can be built from it.
    fs::path m_folder = m_cache / "quillwright";
};

TEST_F(ScratchProgramFolder, isCreatedPrivateOnFirstUse)
{
    const ScratchFile scratch = userScratch();
    // Choosing the path creates nothing; the folder appears only when a paragraph is wrapped.
    EXPECT_FALSE(fs::exists(m_folder));
    EXPECT_EQ(wrap(scratch), "two  words\r\n");
    EXPECT_EQ(modeOf(m_folder), 0700u);
    EXPECT_EQ(modeOf(m_folder / "ya.qvx"), 0600u);
}

TEST_F(ScratchProgramFolder, openFolderAndFileAreTightened)
{
    fs::create_directory(m_folder);
    ::chmod(m_folder.c_str(), 0755);
    test::writeBytes(m_folder / "ya.qvx", "old");
    ::chmod((m_folder / "ya.qvx").c_str(), 0644);
    // Existing loose permissions and old content must not stop the wrap; afterwards folder and
    // file are back to 0700 and 0600.
    EXPECT_EQ(wrap(userScratch()), "two  words\r\n");
    EXPECT_EQ(modeOf(m_folder), 0700u);
    EXPECT_EQ(modeOf(m_folder / "ya.qvx"), 0600u);
}

// A runtime folder reached through a link is passed over by the same rule every use applies,
// so the cache folder is used and works.
TEST_F(ScratchProgramFolder, linkedRuntimeFolderIsPassedOver)
{
    test::TempFolder target;
    ASSERT_EQ(::chmod(target.path().c_str(), 0700), 0);
    const fs::path link = m_cache / "runtime";
    fs::create_symlink(target.path(), link);
    // Both spellings are tried because a trailing slash can make a path resolve through the link
    // to its target.
    for (const std::string& given : {link.string(), link.string() + "/"}) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", given.c_str());
        const ScopedEnv cache("XDG_CACHE_HOME", m_cache.path().c_str());
        const ScratchFile scratch = ScratchFile::inUserFolder();
        EXPECT_EQ(scratch.path(), m_folder / "ya.qvx") << given;
        EXPECT_EQ(wrap(scratch), "two  words\r\n");
    }
}

// Another process keeps the lock: the wait ends and names that process.
TEST_F(ScratchProgramFolder, lockHeldElsewhereEndsTheWait)
{
    const ScratchFile scratch(m_cache / "ya.qvx");
    // The file must exist before the child opens it read-only to lock it.
    test::writeBytes(scratch.path(), "");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child takes an exclusive lock, signals through the pipe, and sleeps until it is killed.
    if (holder == 0) {
        const int fd = ::open(scratch.path().c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char x;
    // Blocking here until the lock is held keeps the wrap from starting before the child has
    // locked the file.
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    std::optional<Error> error;
    try {
        wrap(scratch);
    } catch (const Failure& failure) {
        error = failure.error();
    }
    // Measured before the child is killed, so the time covers only the wait for the lock.
    const auto waited = std::chrono::steady_clock::now() - start;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Errc::ScratchLockHeld);
    // The error's detail must name the process that holds the lock by its pid.
    EXPECT_NE(error->detail.find("(process " + std::to_string(holder) + ")"), std::string::npos)
        << error->detail;
    // The wait must last the whole kLockWait and end less than two seconds after it.
    EXPECT_GE(waited, ScratchFile::kLockWait);
    EXPECT_LT(waited, ScratchFile::kLockWait + std::chrono::seconds(2));
}

TEST_F(ScratchProgramFolder, anotherUsersFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    fs::create_directory(m_folder);
    ASSERT_EQ(::chown(m_folder.c_str(), kOtherUser, kOtherUser), 0);
    ::chmod(m_folder.c_str(), 0777);
    std::string out;
    test::expectError(wrapFailure(userScratch(), out), Step::UseScratchFolder, m_folder,
                      Errc::OtherOwner);
    // Refusal leaves the folder untouched: no scratch file is made and its mode is not tightened.
    EXPECT_FALSE(fs::exists(m_folder / "ya.qvx"));
    EXPECT_EQ(modeOf(m_folder), 0777u);
}

TEST_F(ScratchProgramFolder, linkInItsPlaceIsRefused)
{
    fs::create_directory(m_cache / "elsewhere");
    // The program folder's place is taken by a link to another folder, which must be refused
    // rather than written through.
    fs::create_directory_symlink(m_cache / "elsewhere", m_folder);
    std::string out;
    test::expectError(wrapFailure(userScratch(), out), Step::UseScratchFolder, m_folder,
                      make_error_code(std::errc::too_many_symbolic_link_levels));
    EXPECT_FALSE(fs::exists(m_cache / "elsewhere" / "ya.qvx"));
}

// A link planted at ya.qvx would make every paragraph overwrite the file it points to.
TEST(WrapScratchFile, plantedLinkIsNotFollowed)
{
    test::TempFolder folder;
    test::writeBytes(folder / "victim", "keep me");
    // A link at the scratch file's own path, pointing at a file whose content must survive.
    fs::create_symlink(folder / "victim", folder / "ya.qvx");
    const ScratchFile scratch(folder / "ya.qvx");
    std::string out;
    test::expectError(wrapFailure(scratch, out), Step::UseScratchFile, scratch.path(),
                      make_error_code(std::errc::too_many_symbolic_link_levels));
    EXPECT_EQ(test::readBytes(folder / "victim"), "keep me");
}

// A FIFO at ya.qvx would hold Create File up for good, waiting for a writer.
TEST(WrapScratchFile, fifoInItsPlaceIsRefusedAtOnce)
{
    test::TempFolder folder;
    // Opening a FIFO for writing can block until a reader appears, so the check must refuse it
    // without waiting.
    ASSERT_EQ(::mkfifo((folder / "ya.qvx").c_str(), 0600), 0);
    const ScratchFile scratch(folder / "ya.qvx");
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    test::expectError(wrapFailure(scratch, out), Step::UseScratchFile, scratch.path(),
                      Errc::NotRegularFile);
    // Under one second shows the FIFO was refused without blocking.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Both copies of the program must get exactly the lines they would get alone.
TEST(WrapScratchFile, twoProcessesWrappingAtOnceBothGetTheirLines)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    test::TempFolder folder;
    // The children run as kUser and must be able to create ya.qvx in this folder.
    ASSERT_EQ(::chown(folder.path().c_str(), kUser, kUser), 0);
    const ScratchFile shared(folder / "ya.qvx");

    std::vector<std::string> texts[2];
    std::vector<std::string> expected[2];
    test::TempFolder alone;
    for (int copy = 0; copy < 2; ++copy) {
        // Each copy gets 2000 paragraphs; expected lines are computed first, one at a time,
        // through a private scratch file in `alone`.
        for (int i = 0; i < 2000; ++i) {
            std::string text;
            // For copy 1 and i 0 this gives 33 words, word w having 1 + w % 9 letters 'b', and
            // every fifth word, starting with the first, followed by two spaces.
            for (int w = 0; w < 20 + (i * 7 + copy * 13) % 200; ++w)
                text += word(1 + (w + i) % 9, char('a' + copy)) + (w % 5 ? " " : "  ");
            std::string out;
            WriteWrappedParagraph(text, FlushTest::Paragraph, "", out, ScratchFile(alone / "s"));
            texts[copy].push_back(text);
            expected[copy].push_back(out);
        }
    }
    // Both children wait at the gate until the parent closes it, so that their runs overlap.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    // The closure copies `copy` and refers to the rest; each forked child sees its own copy of the
    // prepared texts.
    const auto run = [&](int copy) {
        return [&, copy] {
            ::close(gate[1]);
            char none;
            while (::read(gate[0], &none, 1) > 0) {
            }
            int wrong = 0;
            for (std::size_t i = 0; i < texts[copy].size(); ++i) {
                std::string out;
                WriteWrappedParagraph(texts[copy][i], FlushTest::Paragraph, "", out, shared);
                // Any paragraph whose lines differ from the lone run counts as wrong.
                wrong += out != expected[copy][i];
            }
            return std::to_string(wrong) + " wrong";
        };
    };
    // Each Child forks at once; both then block at the gate until the parent closes it.
    test::Child first(kUser, run(0));
    test::Child second(kUser, run(1));
    ::close(gate[0]);
    ::close(gate[1]);
    // finish reads each child's answer and waits for it to exit.
    const test::ChildResult results[2] = {first.finish(), second.finish()};
    for (const test::ChildResult& result : results) {
        EXPECT_TRUE(result.exitedCleanly()) << result.status;
        EXPECT_EQ(result.output, "0 wrong");
    }
}

#else

// Windows builds report the POSIX-only cases as a single skipped test.
TEST(WrapScratchFilePosixOnly, folderChoiceLinksAndTwoProcesses)
{
    GTEST_SKIP() << "needs XDG folders, POSIX users, links and fork";
}

#endif

}  // namespace
}  // namespace quillwright
