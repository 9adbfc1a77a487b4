// SPDX-License-Identifier: MIT
#include "quillwright/mission_open.h"

#include <gtest/gtest.h>

#include <string>

#include "quillwright/file_replace.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace quillwright {
namespace {

namespace fs = std::filesystem;

// The start-up file is read once for every test here; tests write it to disk or splice changes
// into a copy of it.
const std::string kGolden =
    test::readBytes(fs::path(QUILLWRIGHT_TEST_DATA) / "startup_jun_12_1999.txt");

// Each test gets a fresh temporary folder. m_file is declared after m_folder because its
// initialiser uses the folder.
class LoadTest : public ::testing::Test {
protected:
    test::TempFolder m_folder;
    fs::path m_file = m_folder / "Mission-Info.txt";
};

TEST_F(LoadTest, readsAFileFromDisk)
{
    test::writeBytes(m_file, kGolden);
    const ReadOutcome read = loadMissionFile(m_file.string());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.value("txtGenReleaseDate"), "Jun 12, 1999");
}

// Create File checks against the identity of the file that was read; a file that took its
// place after the read (between the read and any later look at the path) must not pass for it.
TEST_F(LoadTest, knowsTheVeryFileItRead)
{
    test::writeBytes(m_file, kGolden);
    const ReadOutcome read = loadMissionFile(m_file.string());
    ASSERT_TRUE(read.ok()) << read.error;
    // The read must record an identity, and it must equal what identifyFile reports for the same
    // path while nothing has changed yet.
    ASSERT_TRUE(read.identity);
    EXPECT_EQ(read.identity, identifyFile(m_file));

    const fs::path other = m_folder / "other.txt";
    test::writeBytes(other, "someone else's file\r\n");
    // rename puts a different file at the same path: the path still matches, but the identity does
    // not.
    fs::rename(other, m_file);
    FileCheck check;
    check.expected = read.identity;
    // With the read's identity as the expectation, the replace is refused with OtherFile and the
    // newcomer's bytes are left exactly as they were.
    const std::optional<Error> error = replaceFileContents(m_file, kGolden, check);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Errc::OtherFile) << error;
    EXPECT_EQ(test::readBytes(m_file), "someone else's file\r\n");
}

// A file of the largest size opens; one byte more is refused with its size and the limit.
TEST_F(LoadTest, opensAFileOfTheLimitAndRefusesOneByteMore)
{
    // The filler goes in just before the instructions text, and the file must still read, so the
    // extra lines sit where the layout accepts them.
    const std::size_t at = kGolden.find("(Instructions in how");
    const std::size_t room = kMaxMissionFileSize - kGolden.size();
    std::string lines;
    // 80-byte lines (77 x's, a space and CR LF) are added while more than 160 bytes remain. One
    // line of y's, counting its own CR LF, then fills the remaining 81 to 160 bytes exactly.
    while (lines.size() + 160 < room)
        lines += std::string(77, 'x') + " \r\n";
    lines += std::string(room - lines.size() - 2, 'y') + "\r\n";
    const std::string bytes = kGolden.substr(0, at) + lines + kGolden.substr(at);
    ASSERT_EQ(bytes.size(), kMaxMissionFileSize);
    test::writeBytes(m_file, bytes);
    const ReadOutcome read = loadMissionFile(m_file.string());
    EXPECT_TRUE(read.ok()) << read.error;

    // One extra "z" makes the file one byte over the limit. The message gives 262,145 bytes, so
    // the limit is 256 KiB, which is 262,144 bytes.
    test::writeBytes(m_file, kGolden.substr(0, at) + "z" + lines + kGolden.substr(at));
    const ReadOutcome over = loadMissionFile(m_file.string());
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error->code, Errc::TooLarge) << over.error;
    EXPECT_NE(describe(*over.error).find("is 262,145 bytes, larger than 256 KiB"),
              std::string::npos)
        << over.error;
}

TEST_F(LoadTest, refusesWhatIsNoFileToRead)
{
    const auto expectRefusal = [](const fs::path& path, std::error_code code) {
        const ReadOutcome read = loadMissionFile(path.string());
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error->code, code) << read.error;
        EXPECT_EQ(read.error->line, 0u);
    };
    expectRefusal(m_folder.path(), make_error_code(std::errc::is_a_directory));
    expectRefusal(m_folder / "missing.txt", make_error_code(std::errc::no_such_file_or_directory));
    test::writeBytes(m_file, "");
    expectRefusal(m_file, Errc::EmptyFile);
    // Sparse: nothing written to disk.
    fs::resize_file(m_file, kMaxMissionFileSize + 100);
    expectRefusal(m_file, Errc::TooLarge);
#ifndef _WIN32
    // /dev/zero is a character device, so it is refused as not a regular file instead of being
    // read without end.
    expectRefusal("/dev/zero", Errc::NotRegularFile);
#endif
}

#ifndef _WIN32
// Nothing here may wait: a FIFO without a writer would hold an ordinary open for ever. The
// child gives up after five seconds, so a regression fails instead of hanging the suite.
TEST_F(LoadTest, refusesAFifoASocketAndADeviceAtOnce)
{
    const fs::path fifo = m_folder / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socket = m_folder / "socket.txt";
    // Binding the Unix socket creates socket.txt in the folder. Nothing ever accepts on it; it
    // only has to exist as a non-regular file.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The refusal for the link to the FIFO must name the link's own path, not the FIFO it points
    // to.
    const fs::path link = m_folder / "link-to-fifo.txt";
    fs::create_symlink(fifo, link);

    // The loads run in a child as the same user, and the alarm ends a blocked child. Each path
    // adds "refused " to the output, or its error description if the refusal was not as expected.
    const test::ChildResult child = test::runAs(::geteuid(), [&] {
        ::alarm(5);
        std::string codes;
        for (const fs::path& path : {fifo, socket, fs::path("/dev/null"), link}) {
            const Error error = test::errorOf(loadMissionFile(path.string()).error);
            codes += error.code == Errc::NotRegularFile && error.path == path ? "refused "
                                                                              : describe(error);
        }
        return codes;
    });
    ::close(listening);
    ASSERT_TRUE(child.exitedCleanly()) << "the open waited";
    EXPECT_EQ(child.output, "refused refused refused refused ");
}
#endif

TEST_F(LoadTest, refusesAFileTheUserMayNotRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX users and permissions";
#else
    // Only root can act as the other user and still set up the file.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    test::writeBytes(m_file, kGolden);
    // Only the owner's write bit remains. Root could still read the file, but another user cannot.
    fs::permissions(m_file, fs::perms::owner_write, fs::perm_options::replace);
    // Root reads anything; an ordinary user may not.
    const test::ChildResult child = test::runAs(test::kUser, [&] {
        const ReadOutcome read = loadMissionFile(m_file.string());
        const Error error = test::errorOf(read.error);
        // The refusal must be permission_denied for this exact path, not some other failure.
        return error.code == std::errc::permission_denied && error.path == m_file
                   ? std::string("denied")
                   : describe(error);
    });
    ASSERT_TRUE(child.exitedCleanly());
    EXPECT_EQ(child.output, "denied");
#endif
}

}  // namespace
}  // namespace quillwright
