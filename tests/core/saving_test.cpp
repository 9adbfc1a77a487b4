// SPDX-License-Identifier: MIT
#include "quillwright/file_identity.h"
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
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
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
    ino_t inode = 0;   // the watched file's, where a case needs to know it stayed
    // Run after the checks, last first: unmounting, clearing attribute flags.
    std::vector<std::function<void()>> undo;
    ~Scene()
    {
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
    }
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
    // For Fate::Incomplete without a size limit: how much of the new text the file holds.
    std::size_t incompleteAt = 0;
    // What else must hold of the watched file afterwards.
    std::function<void(const Scene&)> verify = {};
    // Changes the start-up form before the user writes, for a new text other than the golden one.
    std::function<void(MissionForm&)> edit = {};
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

// Runs a shell command as root; false when it fails (the tool or the feature is missing).
bool shell(const std::string& command)
{
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A small file system of its own at `top/disk` (blocks of `block` bytes, nothing kept back for
// root), filled to the last block by root after `plant` has made its files; unmounted afterwards.
fs::path smallDisk(Scene& s, const std::string& type, int block)
{
    const fs::path image = s.top / "disk.img";
    const fs::path mount = s.top / "disk";
    fs::create_directory(mount);
    if (!shell("truncate -s 2M " + quoted(image) + " && mkfs." + type + " -q -F -b " +
               std::to_string(block) + " -m 0 " + quoted(image)) ||
        !shell("mount -o loop " + quoted(image) + " " + quoted(mount))) {
        fs::remove(image);
        return {};
    }
    s.undo.push_back([image, mount] {
        shell("umount " + quoted(mount));
        fs::remove(image);
    });
    shell("rm -rf " + quoted(mount / "lost+found"));
    return mount;
}

// One large file, then small ones for the blocks it could not take.
void fillDisk(const fs::path& disk)
{
    shell("cat /dev/zero > " + quoted(disk / "filler") + "; i=0; while head -c 1024 /dev/zero > " +
          quoted(disk) + "/small$i; do i=$((i+1)); done; sync");
}

// A file on a full disk with a second name, so that it is written in place.
void inPlaceOnFullDisk(Scene& s, const std::string& type, int block = 1024)
{
    const fs::path disk = smallDisk(s, type, block);
    if (disk.empty())
        GTEST_SKIP() << "cannot make and mount a " << type << " image here";
    const fs::path mine = folder(s, "disk/own", kUser, 0755);
    s.path = s.watched = file(mine / kName, kUser, 0644);
    fs::create_hard_link(s.path, mine / "second-name");
    fillDisk(disk);
}

ino_t inodeOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool hasAttribute(const fs::path& path, const char* name)
{
    return ::getxattr(path.c_str(), name, nullptr, 0) >= 0;
}

std::string attribute(const fs::path& path, const char* name)
{
    char value[256];
    const auto size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

const char kOrigin[] = "user.xdg.origin.url";
const std::string kOriginUrl = "https://example.org/mission.zip";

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

// Create File's checks, made through the opened file before anything is written.
class ReplaceChecks : public ::testing::Test {
protected:
    FileCheck opened()
    {
        return FileCheck::forPath(knowFile(m_path.string(), Seen::Opened), m_path.string());
    }

    test::TempFolder m_folder;
    fs::path m_path = m_folder / "mission.txt";
};

TEST_F(ReplaceChecks, swappedForALinkIsNotWrittenThroughUnlessWaived)
{
    test::writeBytes(m_path, kEarlierText);
    FileCheck check = opened();
    const fs::path secret = m_folder / "authorized_keys";
    test::writeBytes(secret, "ssh-ed25519 mine\n");
    fs::remove(m_path);
    fs::create_symlink(secret, m_path);
    EXPECT_EQ(test::errorOf(replaceFileContents(m_path, "new", check)).code, Errc::OtherFile);
    EXPECT_EQ(test::readBytes(secret), "ssh-ed25519 mine\n");

    check.waived.push_back(Errc::OtherFile);
    EXPECT_EQ(replaceFileContents(m_path, "new", check), std::nullopt);
    EXPECT_EQ(test::readBytes(secret), "new");
}

TEST_F(ReplaceChecks, danglingLinkInPlaceOfAKnownFileCreatesNothing)
{
    test::writeBytes(m_path, kEarlierText);
    const FileCheck check = opened();
    fs::remove(m_path);
    fs::create_symlink(m_folder / "planted", m_path);
    EXPECT_EQ(test::errorOf(replaceFileContents(m_path, "new", check)).code, Errc::OtherFile);
    EXPECT_FALSE(fs::exists(m_folder / "planted"));
}

TEST_F(ReplaceChecks, changeSinceOpenedOrWrittenIsAskedAbout)
{
    test::writeBytes(m_path, kEarlierText);
    const FileCheck check = opened();
    test::writeBytes(m_path, "changed by another program, same inode\r\n");
    EXPECT_EQ(test::errorOf(replaceFileContents(m_path, "new", check)).code,
              Errc::ChangedSinceOpened);
    EXPECT_EQ(test::readBytes(m_path), "changed by another program, same inode\r\n");

    FileCheck waived = check;
    waived.waived.push_back(Errc::ChangedSinceOpened);
    std::optional<FileIdentity> written;
    ASSERT_EQ(replaceFileContents(m_path, "new", waived, &written), std::nullopt);
    ASSERT_TRUE(written);
    EXPECT_EQ(written, identifyFile(m_path));

    // What Create File wrote is what it then expects, with a sentence of its own.
    const FileCheck again =
        FileCheck::forPath(KnownFile{m_path.string(), *written, Seen::Written}, m_path.string());
    EXPECT_EQ(replaceFileContents(m_path, "newer", again, &written), std::nullopt);
    const FileCheck last =
        FileCheck::forPath(KnownFile{m_path.string(), *written, Seen::Written}, m_path.string());
    test::writeBytes(m_path, "changed after it was written\r\n");
    EXPECT_EQ(test::errorOf(replaceFileContents(m_path, "newest", last)).code,
              Errc::ChangedSinceWritten);
    // Another path is not the known one: nothing to compare.
    EXPECT_FALSE(
        FileCheck::forPath(KnownFile{"/elsewhere", *written, Seen::Written}, m_path.string())
            .expected);
}

struct LossCase {
    std::string name;
    std::string earlier;
    bool asks;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class CharacterLoss : public ReplaceChecks, public ::testing::WithParamInterface<LossCase> {};

TEST_P(CharacterLoss, isAskedAboutBeforeReplacing)
{
    test::writeBytes(m_path, GetParam().earlier);
    const std::optional<Error> error = replaceFileContents(m_path, "new", FileCheck{});
    if (GetParam().asks) {
        EXPECT_EQ(test::errorOf(error).code, Errc::LosesCharacters);
        EXPECT_EQ(test::readBytes(m_path), GetParam().earlier);
    } else {
        EXPECT_EQ(error, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saving, CharacterLoss,
    ::testing::Values(LossCase{"UTF-8 with Japanese",
                               "\xEF\xBB\xBF"
                               "Author : \xE6\x97\xA5\xE6\x9C\xAC\r\n",
                               true},
                      LossCase{"UTF-8 with an emoji", "\xEF\xBB\xBFx \xF0\x9F\x98\x80\r\n", true},
                      LossCase{"UTF-8 whose characters Windows-1252 has",
                               "\xEF\xBB\xBF"
                               "caf\xC3\xA9 \xE2\x82\xAC\r\n",
                               false},
                      LossCase{"Windows-1252 bytes", "caf\xE9 \x80\r\n", false},
                      LossCase{"UTF-8 bytes without the mark, read as Windows-1252",
                               "\xE6\x97\xA5\r\n", false}),
    test::kRowName);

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
    if (c.edit)
        c.edit(m_form);
    Scene scene{m_folder.path(), {}, {}, 0, {}};
    c.plant(scene);
    if (IsSkipped() || HasFatalFailure())
        return;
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
        const std::size_t cut = c.incompleteAt ? c.incompleteAt : c.sizeLimit;
        const std::size_t limit = c.fate == Fate::Incomplete ? cut : kGolden.size();
        EXPECT_EQ(test::readBytes(scene.watched), kGolden.substr(0, limit));
    }
    if (c.verify)
        c.verify(scene);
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
     "File too large; the file is now incomplete: it holds the first 1000 of the new file's "
     "2131 bytes",
     Fate::Incomplete, kUser, 0644, 1000},
    {"full disk while writing in place keeps the earlier text",
     [](Scene& s) { inPlaceOnFullDisk(s, "ext4"); }, "No space left on device", Fate::Kept, kUser,
     0644},
    // ext2 cannot reserve; the kernel refuses the write's first page whole, so nothing changed.
    {"full disk that cannot reserve leaves the earlier text when nothing was written",
     [](Scene& s) { inPlaceOnFullDisk(s, "ext2"); }, "No space left on device", Fate::Kept, kUser,
     0644},
    // The earlier text's one 4 KiB block takes the new text's first page without asking for
    // space, so only a reservation made before the first byte keeps that page from overwriting
    // the earlier text when the following pages find the disk full.
    {.name = "full disk with 4 KiB blocks and a new text of several pages keeps the earlier text",
     .plant = [](Scene& s) { inPlaceOnFullDisk(s, "ext4", 4096); },
     .reason = "No space left on device",
     .fate = Fate::Kept,
     .owner = kUser,
     .mode = 0644,
     .edit =
         [](MissionForm& form) {
             std::string instructions;
             while (instructions.size() < 16 * 1024)
                 instructions += "Unzip into the missions folder and start a new game. ";
             form.setText("txtLoaInstructions", instructions);
         }},
    {"folder's default access list does not reach the replaced file",
     [](Scene& s) {
         const fs::path shared = folder(s, "shared", kUser, 0755);
         s.path = s.watched = file(shared / kName, kUser, 0640);
         if (!shell("setfacl -d -m u:" + std::to_string(kOtherUser) + ":r " + quoted(shared)))
             GTEST_SKIP() << "setfacl is missing or the file system has no access lists";
     },
     "", Fate::Replaced, kUser, 0640, RLIM_INFINITY, false, 0,
     [](const Scene& s) {
         EXPECT_FALSE(hasAttribute(s.watched, "system.posix_acl_access"));
         const test::ChildResult other = test::runAs(
             kOtherUser, [&] { return std::to_string(::open(s.watched.c_str(), O_RDONLY) >= 0); });
         EXPECT_EQ(other.output, "0");
     }},
    {"file bind-mounted into place is written in place",
     [](Scene& s) {
         const fs::path mine = folder(s, "own", kUser, 0755);
         s.watched = file(mine / "source.txt", kUser, 0644);
         s.path = file(mine / kName, kUser, 0644);
         if (!shell("mount --bind " + quoted(s.watched) + " " + quoted(s.path)))
             GTEST_SKIP() << "mount --bind is not allowed here";
         s.undo.push_back([path = s.path] { shell("umount " + quoted(path)); });
     },
     "", Fate::Replaced, kUser, 0644},
    {"append-only folder is written in place and keeps no temporary",
     [](Scene& s) {
         const fs::path mine = folder(s, "append-only", kUser, 0755);
         s.path = s.watched = file(mine / kName, kUser, 0644);
         if (!shell("chattr +a " + quoted(mine)))
             GTEST_SKIP() << "chattr is missing or the file system has no append-only flag";
         s.undo.push_back([mine] { shell("chattr -a " + quoted(mine)); });
     },
     "", Fate::Replaced, kUser, 0644},
    {"extended attribute is carried over",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "own", kUser, 0755) / kName, kUser, 0644);
         if (::setxattr(s.path.c_str(), kOrigin, kOriginUrl.data(), kOriginUrl.size(), 0) != 0)
             GTEST_SKIP() << "the file system keeps no user attributes";
     },
     "", Fate::Replaced, kUser, 0644, RLIM_INFINITY, false, 0,
     [](const Scene& s) { EXPECT_EQ(attribute(s.watched, kOrigin), kOriginUrl); }},
    {"file capabilities the user cannot copy: written in place like any write",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "own", kUser, 0755) / kName, kUser, 0644);
         if (!shell("setcap cap_net_raw+ep " + quoted(s.path)))
             GTEST_SKIP() << "setcap is missing or the file system keeps no capabilities";
         s.inode = inodeOf(s.path);
     },
     "", Fate::Replaced, kUser, 0644, RLIM_INFINITY, false, 0,
     [](const Scene& s) {
         // Written in place, and the kernel itself drops capabilities from a written file.
         EXPECT_EQ(inodeOf(s.watched), s.inode);
         EXPECT_FALSE(hasAttribute(s.watched, "security.capability"));
     }},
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

// fsync, failing with EIO for descriptors of the chosen type: linked into this test program, it
// stands in for the C library's for the core too.
std::atomic<mode_t> g_failingFsync{0};

}  // namespace
}  // namespace quillwright

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat status {};
    const mode_t failing = quillwright::g_failingFsync.load();
    if (failing && ::fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == failing) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

namespace quillwright {
namespace {

struct FlushCase {
    std::string name;
    mode_t failing;   // S_IFDIR: the folder after the rename; S_IFREG: the file
    bool secondName;  // forces writing in place
    std::error_code code;
    bool replaced;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class FlushFailure : public MissionFileTest, public ::testing::WithParamInterface<FlushCase> {
protected:
    void TearDown() override { g_failingFsync = 0; }
};

TEST_P(FlushFailure, saysWhetherTheFileWasReplaced)
{
    const FlushCase& c = GetParam();
    test::writeBytes(m_out, kEarlierText);
    if (c.secondName)
        fs::create_hard_link(m_out, m_folder / "second-name");
    g_failingFsync = c.failing;
    const WriteOutcome outcome = write(m_out);
    g_failingFsync = 0;
    EXPECT_EQ(test::errorOf(outcome.error).code, c.code) << outcome.error;
    EXPECT_EQ(test::readBytes(m_out), c.replaced ? kGolden : kEarlierText);
    if (c.code == Errc::NotConfirmed) {
        EXPECT_EQ(outcome.error->detail, "Input/output error");
        EXPECT_EQ(outcome.written, identifyFile(m_out));
    }
    std::vector<std::string> names = folderEntries(m_folder.path());
    EXPECT_EQ(names.size(), c.secondName ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FlushFailure,
                         ::testing::Values(FlushCase{"folder after the rename", S_IFDIR, false,
                                                     Errc::NotConfirmed, true},
                                           FlushCase{"temporary before the rename", S_IFREG, false,
                                                     make_error_code(std::errc::io_error), false},
                                           FlushCase{"file written in place", S_IFREG, true,
                                                     Errc::NotConfirmed, true}),
                         test::kRowName);

#else

TEST(MissionFilePosixOnly, savingCasesAmongUsersAndLinks)
{
    GTEST_SKIP() << "needs POSIX user ids, modes, links and file-size limits";
}

#endif

}  // namespace
}  // namespace quillwright
