// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"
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
using test::kGolden;
using test::MissionFileTest;

// Each failure must name the path and the reason, and leave the earlier file as it was.
class MissionFileFailure : public MissionFileTest {
protected:
    void SetUp() override { test::writeBytes(m_out, kEarlier); }

    void expectFailure(const WriteOutcome& outcome, Step step, const fs::path& path,
                       std::error_code code)
    {
        test::expectError(outcome.error, step, path, code);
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
    expectFailure(write(path), Step::Write, path,
                  make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(MissionFileFailure, folderAsThePath)
{
    expectFailure(write(m_folder.path()), Step::Write, m_folder.path(),
                  make_error_code(std::errc::is_a_directory));
}

TEST_F(MissionFileFailure, unwritableScratchFolder)
{
    test::writeBytes(m_scratchFolder / "file", "");
    m_scratch = ScratchFile(m_scratchFolder / "file" / "ya.qvx");
    expectFailure(write(m_out), Step::WriteScratch, m_scratch.path(), test::kFileAsFolder);
}

#ifndef _WIN32

using test::kOtherUser;
using test::kUser;

// What a saving case builds, as root, before the user writes.
struct Scene {
    fs::path top;      // holds everything below; root's, 0755
    fs::path path;     // what the user writes
    fs::path watched;  // the file whose fate the case states
};

enum class Fate {
    Kept,        // the same file as before, its bytes unchanged
    Replaced,    // holds the new text
    Incomplete,  // holds the new text up to the size limit
    Absent,      // there was no file and there is none
};

struct SaveCase {
    std::string name;
    std::function<void(Scene&)> plant;
    std::string reason;  // after the path in the message; empty when the write succeeds
    Fate fate;
    uid_t owner;  // of the watched file afterwards, and its mode
    mode_t mode;
    rlim_t sizeLimit = RLIM_INFINITY;
    bool needsProtectedSymlinks = false;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const std::string kEarlierText = "the earlier file\r\n";

void own(const fs::path& path, uid_t uid, mode_t mode)
{
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!fs::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

fs::path folder(const Scene& s, const std::string& name, uid_t uid, mode_t mode)
{
    fs::create_directory(s.top / name);
    own(s.top / name, uid, mode);
    return s.top / name;
}

fs::path file(const fs::path& path, uid_t uid, mode_t mode)
{
    test::writeBytes(path, kEarlierText);
    own(path, uid, mode);
    return path;
}

fs::path link(const fs::path& target, const fs::path& at, uid_t uid)
{
    fs::create_symlink(target, at);
    own(at, uid, 0);
    return at;
}

const std::string kName = "Mission-Info.txt";

// Every entry below `top` with its type, so that a temporary left behind, a name lost or a
// link turned into a file all show.
std::vector<std::string> tree(const fs::path& top)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(top))
        entries.push_back(entry.path().lexically_relative(top).string() + " " +
                          std::to_string(int(entry.symlink_status().type())));
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool protectedSymlinks()
{
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int value = 0;
    return setting >> value && value != 0;
}

// Each row is run by an ordinary user in a child process; the parent then checks the message,
// the watched file's bytes, owner and mode, and that nothing else in the scene changed.
class SavingCases : public MissionFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SavingCases, endAsStated)
{
    const SaveCase& c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up files of two other users";
    if (c.needsProtectedSymlinks && !protectedSymlinks())
        GTEST_SKIP() << "fs.protected_symlinks is 0, so the kernel follows any link";
    own(m_scratchFolder.path(), kUser, 0700);
    Scene scene{m_folder.path(), {}, {}};
    c.plant(scene);
    struct stat before {};
    const bool existed = ::lstat(scene.watched.c_str(), &before) == 0;
    std::vector<std::string> expectedTree = tree(scene.top);
    if (!existed && c.fate != Fate::Absent) {
        // A new file is the one entry allowed to appear.
        expectedTree.push_back(scene.watched.lexically_relative(scene.top).string() + " " +
                               std::to_string(int(fs::file_type::regular)));
        std::sort(expectedTree.begin(), expectedTree.end());
    }

    const test::ChildResult child = test::runAs(kUser, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.sizeLimit, c.sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteOutcome outcome = write(scene.path);
        return outcome.ok() ? std::string() : describe(*outcome.error);
    });
    ASSERT_TRUE(child.exitedCleanly()) << child.status;
    EXPECT_EQ(child.output, c.reason.empty() ? std::string()
                                             : "Could not write \"" + scene.path.string() +
                                                   "\": " + c.reason + ".");
    EXPECT_EQ(tree(scene.top), expectedTree);
    if (c.fate == Fate::Absent)
        return;

    struct stat after {};
    ASSERT_EQ(::lstat(scene.watched.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.owner);
    if (!S_ISLNK(after.st_mode)) {
        EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << (after.st_mode & 07777);
    }
    if (existed) {
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    }
    if (c.fate == Fate::Kept) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(test::readBytes(scene.watched), kEarlierText);
        }
    } else {
        const std::size_t limit = c.fate == Fate::Incomplete ? c.sizeLimit : kGolden.size();
        EXPECT_EQ(test::readBytes(scene.watched), kGolden.substr(0, limit));
    }
}

const std::vector<SaveCase> kSaveCases = {
    {"another user's link in a sticky folder to the user's private file",
     [](Scene& s) {
         const fs::path mine = folder(s, "private", kUser, 0700);
         s.watched = file(mine / "secret", kUser, 0600);
         s.path = link(s.watched, folder(s, "shared", 0, 01777) / kName, kOtherUser);
     },
     "Permission denied", Fate::Kept, kUser, 0600, RLIM_INFINITY, true},
    {"another user's 0640 file in a folder anyone may write",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "open", 0, 0777) / kName, kOtherUser, 0640);
     },
     "Permission denied", Fate::Kept, kOtherUser, 0640},
    {"own read-only file",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "own", kUser, 0755) / kName, kUser, 0400);
     },
     "Permission denied", Fate::Kept, kUser, 0400},
    {"own file in a read-only folder is written in place",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "read-only", 0, 0755) / kName, kUser, 0644);
     },
     "", Fate::Replaced, kUser, 0644},
    {"another user's 0666 file in a sticky folder is written in place",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "sticky", 0, 01777) / kName, kOtherUser, 0666);
     },
     "", Fate::Replaced, kOtherUser, 0666},
    {"FIFO at the path",
     [](Scene& s) {
         s.path = s.watched = folder(s, "own", kUser, 0755) / kName;
         ASSERT_EQ(::mkfifo(s.path.c_str(), 0666), 0);
         own(s.path, kUser, 0666);
     },
     "Not a regular file", Fate::Kept, kUser, 0666},
    {"device node at the path",
     [](Scene& s) {
         s.path = s.watched = folder(s, "own", kUser, 0755) / kName;
         ASSERT_EQ(::mknod(s.path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         own(s.path, kUser, 0666);
     },
     "Not a regular file", Fate::Kept, kUser, 0666},
    {"file with two hard links: both names show the new text",
     [](Scene& s) {
         const fs::path path = file(folder(s, "own", kUser, 0755) / kName, kUser, 0644);
         fs::create_hard_link(path, s.top / "own" / "second-name");
         s.path = path;
         s.watched = s.top / "own" / "second-name";
     },
     "", Fate::Replaced, kUser, 0644},
    {"symbolic link loop",
     [](Scene& s) {
         const fs::path mine = folder(s, "own", kUser, 0755);
         link("loop-b", mine / "loop-a", kUser);
         s.path = s.watched = link("loop-a", mine / "loop-b", kUser);
     },
     "Too many levels of symbolic links", Fate::Kept, kUser, 0},
    {"chain of 41 links",
     [](Scene& s) {
         const fs::path mine = folder(s, "own", kUser, 0755);
         s.watched = file(mine / "end", kUser, 0644);
         s.path = link("end", mine / "link0", kUser);
         for (int i = 1; i <= 40; ++i)
             s.path =
                 link("link" + std::to_string(i - 1), mine / ("link" + std::to_string(i)), kUser);
     },
     "Too many levels of symbolic links", Fate::Kept, kUser, 0644},
    {"name of 255 bytes",
     [](Scene& s) {
         s.path = s.watched =
             file(folder(s, "own", kUser, 0755) / std::string(255, 'n'), kUser, 0644);
     },
     "", Fate::Replaced, kUser, 0644},
    {"private file stays private",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "own", kUser, 0755) / kName, kUser, 0600);
     },
     "", Fate::Replaced, kUser, 0600},
    {"own link to own file is written through",
     [](Scene& s) {
         const fs::path mine = folder(s, "own", kUser, 0755);
         s.watched = file(mine / "real.txt", kUser, 0640);
         s.path = link("real.txt", mine / kName, kUser);
     },
     "", Fate::Replaced, kUser, 0640},
    {"own link to a missing file creates that file",
     [](Scene& s) {
         const fs::path mine = folder(s, "own", kUser, 0755);
         s.watched = mine / "real.txt";
         s.path = link("real.txt", mine / kName, kUser);
     },
     "", Fate::Replaced, kUser, 0644},
    {"new file in a sticky folder",
     [](Scene& s) { s.path = s.watched = folder(s, "sticky", 0, 01777) / kName; }, "",
     Fate::Replaced, kUser, 0644},
    {"size limit reached while replacing leaves the earlier file",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "own", kUser, 0755) / kName, kUser, 0644);
     },
     "File too large", Fate::Kept, kUser, 0644, 1000},
    {"size limit reached while writing a new file leaves none",
     [](Scene& s) { s.path = s.watched = folder(s, "own", kUser, 0755) / kName; }, "File too large",
     Fate::Absent, kUser, 0, 1000},
    {"size limit reached while writing in place says so",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "read-only", 0, 0755) / kName, kUser, 0644);
     },
     "File too large; the file is now incomplete", Fate::Incomplete, kUser, 0644, 1000},
};

INSTANTIATE_TEST_SUITE_P(Faults, SavingCases, ::testing::ValuesIn(kSaveCases), test::kRowName);

TEST_F(MissionFileTest, temporaryIsPrivateFromItsFirstByte)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    own(m_scratchFolder.path(), kUser, 0700);
    own(m_folder.path(), kUser, 0755);
    file(m_out, kUser, 0600);
    // The size limit's signal stops the writer at its first byte over 1000 (past every
    // scratch file) and leaves the temporary behind as it was at that moment.
    const test::ChildResult child = test::runAs(kUser, [&] {
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return write(m_out).ok() ? std::string() : std::string("failed");
    });
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGXFSZ) << child.status;
    std::vector<std::string> names = folderEntries(m_folder.path());
    names.erase(std::find(names.begin(), names.end(), kName));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 15u) << names[0];
    struct stat status {};
    ASSERT_EQ(::lstat((m_folder / names[0]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, kUser);
    EXPECT_EQ(test::readBytes(m_out), kEarlierText);
}

#else

TEST(MissionFilePosixOnly, savingCasesAmongUsersAndLinks)
{
    GTEST_SKIP() << "needs POSIX user ids, modes, links and file-size limits";
}

#endif

}  // namespace
}  // namespace quillwright
