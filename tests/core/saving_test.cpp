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
#include <sstream>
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
    // What the watched file held before, when not kEarlierText.
    std::string earlier = {};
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
const std::string kSixteenKiB(16 * 1024, 'e');
const std::string kNoSpace =
    "No space left on device; nothing was written, so the file keeps its earlier text";

// Runs a shell command as root; false when it fails (the tool or the feature is missing).
bool shell(const std::string& command)
{
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A small file system of its own at `top/disk` (blocks of `block` bytes, nothing kept back for
// root), filled to the last block by root after `plant` has made its files; unmounted afterwards.
fs::path smallDisk(Scene& s, const std::string& type, int block, const std::string& features = {})
{
    const fs::path image = s.top / "disk.img";
    const fs::path mount = s.top / "disk";
    fs::create_directory(mount);
    if (!shell("truncate -s 2M " + quoted(image) + " && mkfs." + type + " -q -F -b " +
               std::to_string(block) + " -m 0 " + features + " " + quoted(image)) ||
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
void inPlaceOnFullDisk(Scene& s, const std::string& type, int block = 1024,
                       const std::string& features = {}, const std::string& earlier = {})
{
    const fs::path disk = smallDisk(s, type, block, features);
    if (disk.empty())
        GTEST_SKIP() << "cannot make and mount a " << type << " " << features << " image here";
    const fs::path mine = folder(s, "disk/own", kUser, 0755);
    s.path = s.watched = file(mine / kName, kUser, 0644);
    if (!earlier.empty())
        test::writeBytes(s.path, earlier);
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
    const std::optional<Error> question = replaceFileContents(m_path, "new", check);
    EXPECT_EQ(test::errorOf(question).code, Errc::OtherFile);
    EXPECT_EQ(test::errorOf(question).found, identifyFile(secret));
    EXPECT_EQ(test::readBytes(secret), "ssh-ed25519 mine\n");

    // Asked about and answered: the user agreed to replace what the link leads to.
    check.waive(*question);
    EXPECT_EQ(replaceFileContents(m_path, "new", check), std::nullopt);
    EXPECT_EQ(test::readBytes(secret), "new");
}

TEST_F(ReplaceChecks, danglingLinkInPlaceOfAKnownFileCreatesNothing)
{
    test::writeBytes(m_path, kEarlierText);
    const FileCheck check = opened();
    fs::remove(m_path);
    fs::create_symlink(m_folder / "planted", m_path);
    EXPECT_EQ(test::errorOf(replaceFileContents(m_path, "new", check)).code, Errc::DanglingLink);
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
    waived.waive(test::errorOf(replaceFileContents(m_path, "new", check)));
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
                      LossCase{"UTF-8 without the mark, with Japanese",
                               "Author : Ada \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Rook\r\n", true},
                      LossCase{"UTF-8 without the mark whose characters Windows-1252 has",
                               "caf\xC3\xA9\r\n", false},
                      LossCase{"UTF-16 little-endian with Japanese",
                               std::string("\xFF\xFE"
                                           "A\0d\0a\0 \0\xE5\x65\x2C\x67\r\0\n\0",
                                           18),
                               true},
                      LossCase{"UTF-16 big-endian with Japanese",
                               std::string("\xFE\xFF"
                                           "\0A\0d\0a\0 \x65\xE5\x67\x2C\0\r\0\n",
                                           18),
                               true},
                      LossCase{"UTF-16 little-endian whose characters Windows-1252 has",
                               std::string("\xFF\xFE"
                                           "c\0a\0f\0\xE9\0",
                                           10),
                               false},
                      LossCase{"UTF-8 mark then bytes that are not UTF-8", "\xEF\xBB\xBF\xE9\r\n",
                               true}),
    test::kRowName);

// A second swap while a question is open. The author (an ordinary user, in a child process per
// try) writes into a folder anyone may write; another user turns the path to something else
// before the question and again while it is open. The answer covers the file it was about:
// the next try asks again, and nothing reaches the author's private file or the link's target.
struct SwapCase {
    std::string name;
    bool knownBefore;                             // Open read the file at the path
    std::function<void(const fs::path&)> before;  // what the other user does before the try
    Errc firstQuestion;
    std::function<void(const fs::path&, const fs::path& secret)> during;
    std::optional<Errc> second;  // nothing: the answer's try writes
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

// The other user's own file, left at `path`.
void plantOthers(const fs::path& path, const std::string& bytes)
{
    test::writeBytes(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
}

void swapFor(const fs::path& path, const std::function<void()>& plant)
{
    fs::rename(path, path.parent_path() / "moved-away");
    plant();
}

// One try of the author's, as kUser: the error, with the identity it names, crosses back.
std::optional<Error> tryAsAuthor(const fs::path& path, const FileCheck& check)
{
    const test::ChildResult child = test::runAs(kUser, [&] {
        const std::optional<Error> error =
            replaceFileContents(path, "the author's form\r\n", check);
        if (!error)
            return std::string("written");
        std::ostringstream out;
        const FileIdentity found = error->found.value_or(FileIdentity{});
        out << error->code.value() << ' ' << error->found.has_value() << ' ' << found.device << ' '
            << found.inode << ' ' << found.size << ' ' << found.modified << ' ' << describe(*error);
        return out.str();
    });
    EXPECT_TRUE(child.exitedCleanly()) << child.status;
    if (child.output == "written")
        return std::nullopt;
    std::istringstream in(child.output);
    int code = 0;
    bool hasFound = false;
    FileIdentity found;
    in >> code >> hasFound >> found.device >> found.inode >> found.size >> found.modified;
    Error error = test::errorOf(std::nullopt);
    error.step = Step::Write;
    error.path = path;
    error.code = static_cast<Errc>(code);
    if (hasFound)
        error.found = found;
    std::getline(in >> std::ws, error.detail);  // the sentence, for the failure message
    return error;
}

class SwapDuringQuestion : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapDuringQuestion, asksAgainAboutWhatIsThereNow)
{
    const SwapCase& c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up files of two other users";
    test::TempFolder top;
    own(top.path(), 0, 0755);
    // Not sticky, so even a kernel that protects links in sticky folders follows these.
    const fs::path open = top / "open";
    fs::create_directory(open);
    own(open, 0, 0777);
    const fs::path privateFolder = top / "private";
    fs::create_directory(privateFolder);
    own(privateFolder, kUser, 0700);
    const fs::path secret = file(privateFolder / "notes.txt", kUser, 0600);
    const fs::path path = file(open / kName, kUser, 0644);

    FileCheck check;
    if (c.knownBefore)
        check = FileCheck::forPath(knowFile(path.string(), Seen::Opened), path.string());
    c.before(path);
    const std::optional<Error> first = tryAsAuthor(path, check);
    ASSERT_EQ(test::errorOf(first).code, c.firstQuestion) << test::errorOf(first).detail;
    ASSERT_TRUE(first->found);
    check.waive(*first);

    c.during(path, secret);
    const std::vector<std::string> whileAsked = tree(top.path());
    const std::optional<Error> second = tryAsAuthor(path, check);
    EXPECT_EQ(test::readBytes(secret), kEarlierText);
    if (!c.second) {
        EXPECT_EQ(second, std::nullopt) << test::errorOf(second).detail;
        EXPECT_EQ(test::readBytes(path), "the author's form\r\n");
        return;
    }
    EXPECT_EQ(test::errorOf(second).code, *c.second) << test::errorOf(second).detail;
    EXPECT_EQ(tree(top.path()), whileAsked);
    if (second && isQuestion(second->code)) {
        EXPECT_NE(second->found, first->found);
    }
}

const std::string kLostCharacters = "Author : Ada \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Rook\r\n";

INSTANTIATE_TEST_SUITE_P(
    Saving, SwapDuringQuestion,
    ::testing::Values(
        SwapCase{"another file, then a link to a private file", true,
                 [](const fs::path& p) { swapFor(p, [&] { plantOthers(p, "theirs\r\n"); }); },
                 Errc::OtherFile,
                 [](const fs::path& p, const fs::path& secret) {
                     fs::remove(p);
                     link(secret, p, kOtherUser);
                 },
                 Errc::OtherFile},
        SwapCase{"another file, then a dangling link", true,
                 [](const fs::path& p) { swapFor(p, [&] { plantOthers(p, "theirs\r\n"); }); },
                 Errc::OtherFile,
                 [](const fs::path& p, const fs::path&) {
                     fs::remove(p);
                     link(p.parent_path() / "planted", p, kOtherUser);
                 },
                 Errc::DanglingLink},
        SwapCase{"characters lost in an unknown file, then a link to a private file", false,
                 [](const fs::path& p) { swapFor(p, [&] { plantOthers(p, kLostCharacters); }); },
                 Errc::LosesCharacters,
                 [](const fs::path& p, const fs::path& secret) {
                     fs::remove(p);
                     link(secret, p, kOtherUser);
                 },
                 Errc::OtherFile},
        SwapCase{"changed since opened, then a link to a private file", true,
                 [](const fs::path& p) { test::writeBytes(p, "changed meanwhile\r\n"); },
                 Errc::ChangedSinceOpened,
                 [](const fs::path& p, const fs::path& secret) {
                     fs::remove(p);
                     link(secret, p, kOtherUser);
                 },
                 Errc::OtherFile},
        SwapCase{"changed since opened, then changed again", true,
                 [](const fs::path& p) { test::writeBytes(p, "changed meanwhile\r\n"); },
                 Errc::ChangedSinceOpened,
                 [](const fs::path& p, const fs::path&) {
                     test::writeBytes(p, "changed again, and longer\r\n");
                 },
                 Errc::ChangedSinceOpened},
        SwapCase{"changed since opened, then left alone: the answer writes", true,
                 [](const fs::path& p) { test::writeBytes(p, "changed meanwhile\r\n"); },
                 Errc::ChangedSinceOpened, [](const fs::path&, const fs::path&) {}, std::nullopt}),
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
            EXPECT_EQ(test::readBytes(scene.watched), c.earlier.empty() ? kEarlierText : c.earlier);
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
    // The earlier text was read through the same descriptor and its blocks are still the file's.
    {"size limit reached while writing in place puts the earlier text back",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "read-only", 0, 0755) / kName, kUser, 0644);
     },
     "File too large; the earlier text was put back", Fate::Kept, kUser, 0644, 1000},
    {"size limit reached while writing a file in place that may not be read says so",
     [](Scene& s) {
         s.path = s.watched = file(folder(s, "read-only", 0, 0755) / kName, kUser, 0200);
     },
     "File too large; the file is now incomplete: it holds the first 1000 of the new file's "
     "2131 bytes",
     Fate::Incomplete, kUser, 0200, 1000},
    {"full disk while writing in place keeps the earlier text",
     [](Scene& s) { inPlaceOnFullDisk(s, "ext4"); }, kNoSpace, Fate::Kept, kUser, 0644},
    // Neither can reserve: the free space they report is short, so nothing is written.
    {"full disk that cannot reserve leaves the earlier text",
     [](Scene& s) { inPlaceOnFullDisk(s, "ext2"); }, kNoSpace, Fate::Kept, kUser, 0644},
    // Without extents nothing can be reserved, and the earlier text's 16 blocks take the new
    // text's first pages without asking for space: only a refusal before the first byte, or the
    // earlier text put back, keeps it.
    {.name = "full ext4 without extents and a new text of many blocks keeps the earlier text",
     .plant =
         [](Scene& s) { inPlaceOnFullDisk(s, "ext4", 1024, "-O ^extent,^64bit", kSixteenKiB); },
     .reason = kNoSpace,
     .fate = Fate::Kept,
     .owner = kUser,
     .mode = 0644,
     .edit =
         [](MissionForm& form) {
             std::string instructions;
             while (instructions.size() < 400 * 1024)
                 instructions += "Unzip into the missions folder and start a new game. ";
             form.setText("txtLoaInstructions", instructions);
         },
     .earlier = kSixteenKiB},
    // The earlier text's one 4 KiB block takes the new text's first page without asking for
    // space, so only a reservation made before the first byte keeps that page from overwriting
    // the earlier text when the following pages find the disk full.
    {.name = "full disk with 4 KiB blocks and a new text of several pages keeps the earlier text",
     .plant = [](Scene& s) { inPlaceOnFullDisk(s, "ext4", 4096); },
     .reason = kNoSpace,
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

// Two copies of the program writing the same path at once: each write replaces the file whole,
// so it ends as one of the two texts and no temporary is left.
TEST_F(MissionFileTest, twoCopiesWritingAtOnceLeaveOneWholeFile)
{
    test::writeBytes(m_out, kEarlierText);
    const auto writer = [&](const std::string& author) {
        return [&, author] {
            m_form.setText("txtGenAuthor", author);
            for (int i = 0; i < 40; ++i) {
                if (!write(m_out).ok())
                    return std::string("failed");
            }
            return std::string();
        };
    };
    test::Child first(::geteuid(), writer("Copy one"));
    test::Child second(::geteuid(), writer("Copy two"));
    EXPECT_EQ(first.finish().output, "");
    EXPECT_EQ(second.finish().output, "");
    const std::string bytes = test::readBytes(m_out);
    EXPECT_TRUE(bytes.find("Author                  : Copy one\r\n") != std::string::npos ||
                bytes.find("Author                  : Copy two\r\n") != std::string::npos);
    EXPECT_EQ(bytes.size(), kGolden.size() - std::string("Not Entered").size() + 8);
    EXPECT_EQ(folderEntries(m_folder.path()), std::vector<std::string>{"Mission-Info.txt"});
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
    bool fresh;       // no file at the path before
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
    if (!c.fresh)
        test::writeBytes(m_out, kEarlierText);
    if (c.secondName)
        fs::create_hard_link(m_out, m_folder / "second-name");
    g_failingFsync = c.failing;
    const WriteOutcome outcome = write(m_out);
    g_failingFsync = 0;
    EXPECT_EQ(test::errorOf(outcome.error).code, c.code) << outcome.error;
    if (c.fresh && !c.replaced) {
        EXPECT_FALSE(fs::exists(m_out));
    } else {
        EXPECT_EQ(test::readBytes(m_out), c.replaced ? kGolden : kEarlierText);
    }
    if (c.code == Errc::NotConfirmed) {
        EXPECT_EQ(outcome.error->detail, "Input/output error");
        EXPECT_EQ(outcome.written, identifyFile(m_out));
    }
    std::vector<std::string> names = folderEntries(m_folder.path());
    EXPECT_EQ(names.size(), (c.secondName ? 2u : 1u) - (c.fresh && !c.replaced ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FlushFailure,
    ::testing::Values(
        FlushCase{"folder after the rename", S_IFDIR, false, false, Errc::NotConfirmed, true},
        FlushCase{"temporary before the rename", S_IFREG, false, false,
                  make_error_code(std::errc::io_error), false},
        FlushCase{"file written in place", S_IFREG, true, false, Errc::NotConfirmed, true},
        FlushCase{"folder after a new file", S_IFDIR, false, true, Errc::NotConfirmed, true},
        FlushCase{"new file itself", S_IFREG, false, true, make_error_code(std::errc::io_error),
                  false}),
    test::kRowName);

#else

TEST(MissionFilePosixOnly, savingCasesAmongUsersAndLinks)
{
    GTEST_SKIP() << "needs POSIX user ids, modes, links and file-size limits";
}

#endif

}  // namespace
}  // namespace quillwright
