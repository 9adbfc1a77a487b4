// SPDX-License-Identifier: MIT
#include "quillwright/private_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillwright {
namespace {

namespace fs = std::filesystem;
using test::kOtherUser;
using test::kUser;

// Reads the permission bits, setuid, setgid and sticky included, with lstat, so a link reports its
// own mode and not its target's; 0 means the path could not be examined.
mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Runs `body` as an ordinary user where the suite runs as root (who ignores permissions), and
// as the user running it otherwise; `ground` is handed to that user first.
std::string asOrdinaryUser(const fs::path& ground, const std::function<std::string()>& body)
{
    // Root passes every permission check, so as root the body runs as kUser, after ground is given
    // to kUser so that this user owns it and may create and change entries in it.
    const uid_t user = ::geteuid() == 0 ? kUser : ::geteuid();
    if (::geteuid() == 0 && ::chown(ground.c_str(), user, user) != 0)
        return "could not hand over the folder";
    const test::ChildResult result = test::runAs(user, body);
    // A child that did not exit cleanly yields "child failed", which matches no expected verdict.
    return result.exitedCleanly() ? result.output : "child failed";
}

// Turns a folder into the text the cases compare: "ok", or the message of its error's code.
std::string verdict(const PrivateFolder& folder)
{
    if (folder.ok())
        return "ok";
    return folder.error()->code.message();
}

// One planted state of the folder and what opening it must give; rows with needsRoot are skipped
// unless the suite runs as root.
struct FolderCase {
    std::string name;
    bool needsRoot;
    // Prepares `folder` inside the user's ground, as root where the suite runs as root.
    std::function<void(const fs::path& folder)> plant;
    std::string verdict;  // "ok" or the refusal's message
    mode_t modeAfter;     // of the folder, or of what the link leads to
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// The message expected when a link stands where a folder or file should be: the text of
// too_many_symbolic_link_levels.
const std::string kLink = make_error_code(std::errc::too_many_symbolic_link_levels).message();

// The folder open to others is the user's own (handed to kUser when root), so it is expected to be
// tightened to 0700. Another user's folder is refused and keeps its 0777. In the link row the mode
// checked is that of real, which must stay 0755.
const std::vector<FolderCase> kFolderCases = {
    {"missing: made 0700", false, [](const fs::path&) {}, "ok", 0700},
    {"open to others: tightened", false,
     [](const fs::path& f) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0755);
         if (::geteuid() == 0)
             (void)!::chown(f.c_str(), kUser, kUser);
     },
     "ok", 0700},
    {"another user's, open to all: refused, left as it is", true,
     [](const fs::path& f) {
         fs::create_directory(f);
         (void)!::chown(f.c_str(), kOtherUser, kOtherUser);
         ::chmod(f.c_str(), 0777);
     },
     make_error_code(Errc::OtherOwner).message(), 0777},
    {"a link to a folder of the user's own: refused", false,
     [](const fs::path& f) {
         fs::create_directory(f.parent_path() / "real");
         ::chmod((f.parent_path() / "real").c_str(), 0755);
         if (::geteuid() == 0)
             (void)!::chown((f.parent_path() / "real").c_str(), kUser, kUser);
         fs::create_directory_symlink(f.parent_path() / "real", f);
     },
     kLink, 0755},
};

class PrivateFolderRule : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolderRule, isTheUsersAloneOrRefused)
{
    const FolderCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    test::TempFolder ground;
    const fs::path folder = ground / "keep";
    c.plant(folder);
    // Open and write both happen in the child as the ordinary user; a write whose outcome differs
    // from ok() appends a note, so the verdict matches only when both agree.
    const std::string got = asOrdinaryUser(ground.path(), [&] {
        const PrivateFolder opened = PrivateFolder::open(folder, Step::UseFolder);
        const std::optional<Error> wrote = opened.write("draft.json", "{}");
        return verdict(opened) + (opened.ok() == !wrote ? "" : " (write disagrees)");
    });
    EXPECT_EQ(got, c.verdict);
    // canonical follows the link, so in the link row this checks that the folder it leads to was
    // not tightened.
    EXPECT_EQ(modeOf(fs::canonical(folder)), c.modeAfter);
    // draft.json must exist exactly when the open succeeded, and then with owner read and write
    // only.
    EXPECT_EQ(fs::exists(fs::canonical(folder) / "draft.json"), c.verdict == "ok");
    if (c.verdict == "ok") {
        EXPECT_EQ(modeOf(folder / "draft.json"), 0600u);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, PrivateFolderRule, ::testing::ValuesIn(kFolderCases),
                         test::kRowName);

// Another user who may rename entries of the shared folder the user's folder sits in moves it
// away once it is open, and puts a link to a folder of the user's own notes in its place: the
// write still lands in the folder that was opened, and the notes are untouched.
TEST(PrivateFolderRace, folderSwappedForALinkAfterOpeningIsNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two ordinary users";
    test::TempFolder shared;
    ::chmod(shared.path().c_str(), 0777);
    ASSERT_EQ(::chown(shared.path().c_str(), kOtherUser, kOtherUser), 0);
    test::TempFolder notes;
    ASSERT_EQ(::chown(notes.path().c_str(), kUser, kUser), 0);
    const fs::path folder = shared / "quillwright";
    // Two pipes order the steps: opened tells the parent the author has opened the folder, and
    // swapped tells the author the swap is done, so the write always comes after the swap.
    int opened[2];
    int swapped[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(swapped), 0);
    test::Child author(kUser, [&] {
        const PrivateFolder keep = PrivateFolder::open(folder, Step::UseFolder);
        (void)!::write(opened[1], "x", 1);
        char x;
        (void)!::read(swapped[0], &x, 1);
        // keep was opened before the swap, so this write is expected to reach the folder now named
        // moved, not the link now standing at the old name.
        const std::optional<Error> wrote = keep.write("draft.json", "typed");
        return std::string(wrote ? "not written" : "written");
    });
    char x;
    ASSERT_EQ(::read(opened[0], &x, 1), 1);
    // The swap runs as kOtherUser, who may rename entries in the shared folder but does not own
    // the user's folder.
    const test::ChildResult swap = test::runAs(kOtherUser, [&] {
        std::error_code ec;
        fs::rename(folder, shared / "moved", ec);
        fs::create_directory_symlink(notes.path(), folder, ec);
        return std::string(ec ? "failed" : "swapped");
    });
    EXPECT_EQ(swap.output, "swapped");
    ASSERT_EQ(::write(swapped[1], "x", 1), 1);
    EXPECT_EQ(author.finish().output, "written");
    EXPECT_EQ(test::readBytes(shared / "moved" / "draft.json"), "typed");
    EXPECT_FALSE(fs::exists(notes / "draft.json"));
    for (int fd : {opened[0], opened[1], swapped[0], swapped[1]})
        ::close(fd);
}

// A link planted where the file goes is replaced, not written through.
TEST(PrivateFolderWrite, linkInPlaceOfTheFileIsReplacedNotFollowed)
{
    test::TempFolder ground;
    test::writeBytes(ground / "notes.txt", "private");
    const PrivateFolder keep = PrivateFolder::open(ground / "keep", Step::UseFolder);
    ASSERT_TRUE(keep.ok()) << keep.error();
    // The link is planted after the open, inside the user's own folder, and points at a file
    // beside that folder.
    fs::create_symlink(ground / "notes.txt", ground / "keep" / "draft.json");
    // An empty optional means the write succeeded: the link is expected to be replaced by a
    // regular file.
    EXPECT_FALSE(keep.write("draft.json", "typed"));
    EXPECT_EQ(test::readBytes(ground / "notes.txt"), "private");
    EXPECT_FALSE(fs::is_symlink(ground / "keep" / "draft.json"));
    EXPECT_EQ(test::readBytes(ground / "keep" / "draft.json"), "typed");
    // Only draft.json is listed afterwards, so the write leaves no other entries behind.
    EXPECT_EQ(keep.names(), std::vector<std::string>{"draft.json"});
}

struct ReadCase {
    std::string name;
    bool needsRoot;
    std::function<void(const fs::path& file)> plant;
    // An empty code means the read must succeed and return the bytes.
    std::error_code code;  // empty: read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Each row plants one thing at draft.json, and read is given a limit of 100, so the oversized
// row's 101 bytes are one over it; its comma expression writes the empty file first and then
// yields f.
const std::vector<ReadCase> kReadCases = {
    {"regular file", false, [](const fs::path& f) { test::writeBytes(f, "{}"); }, {}},
    {"FIFO", false, [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, Errc::NotRegularFile},
    {"link", false,
     [](const fs::path& f) {
         test::writeBytes(f.parent_path() / "real", "{}");
         fs::create_symlink(f.parent_path() / "real", f);
     },
     make_error_code(std::errc::too_many_symbolic_link_levels)},
    {"oversized", false,
     [](const fs::path& f) { fs::resize_file((test::writeBytes(f, ""), f), 101); }, Errc::TooLarge},
    {"another user's", true,
     [](const fs::path& f) {
         test::writeBytes(f, "{}");
         (void)!::chown(f.c_str(), kOtherUser, kOtherUser);
     },
     Errc::OtherOwner},
};

class PrivateFolderRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PrivateFolderRead, takesOnlyASmallRegularFileOfTheUsersOwnWithoutWaiting)
{
    const ReadCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    test::TempFolder ground;
    const PrivateFolder keep = PrivateFolder::open(ground / "keep", Step::UseFolder);
    ASSERT_TRUE(keep.ok());
    c.plant(ground / "keep" / "draft.json");
    const auto start = std::chrono::steady_clock::now();
    const PrivateFolder::Contents got = keep.read("draft.json", 100);
    // Opening a FIFO for reading blocks until a writer appears, so a read that waited on one would
    // not return within this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (!c.code) {
        EXPECT_FALSE(got.error) << got.error;
        EXPECT_EQ(got.bytes, "{}");
    } else {
        // A refusal must name the read step and the file's path, and must give back no bytes.
        test::expectError(got.error, Step::Read, ground / "keep" / "draft.json", c.code);
        EXPECT_TRUE(got.bytes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PrivateFolderRead, ::testing::ValuesIn(kReadCases), test::kRowName);

// One holder at a time, also within one process; a holder that ends lets the next one in.
TEST(PrivateFolderLock, heldByOneHolderUntilItGoes)
{
    test::TempFolder ground;
    const PrivateFolder keep = PrivateFolder::open(ground / "keep", Step::UseFolder);
    std::optional<PrivateFolder::Lock> first = keep.tryLock("draft.lock");
    ASSERT_TRUE(first);
    // The first holder is still alive, so a second attempt from the same process and the same
    // PrivateFolder must fail.
    EXPECT_FALSE(keep.tryLock("draft.lock"));
    EXPECT_EQ(modeOf(ground / "keep" / "draft.lock"), 0600u);
    first.reset();
    // The Lock returned here is a temporary destroyed at the end of the statement, so the lock is
    // free again before the fork.
    EXPECT_TRUE(keep.tryLock("draft.lock"));
    // A holder killed outright lets go too.
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    // The forked child takes the lock, reports y or n over the pipe and then waits in pause,
    // holding the lock until it is killed.
    if (holder == 0) {
        const auto lock = keep.tryLock("draft.lock");
        (void)!::write(held[1], lock ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(held[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_FALSE(keep.tryLock("draft.lock"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(keep.tryLock("draft.lock"));
    ::close(held[0]);
    ::close(held[1]);
}

}  // namespace
}  // namespace quillwright
#endif
