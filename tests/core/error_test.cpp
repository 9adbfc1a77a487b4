// SPDX-License-Identifier: MIT
#include "quillwright/error.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "temp_folder.h"

namespace quillwright {
namespace {

std::error_code posix(std::errc code) { return make_error_code(code); }

struct SentenceCase {
    std::string name;
    Error error;
    std::string sentence;
};

void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.name; }

class Sentence : public ::testing::TestWithParam<SentenceCase> {};

// These are the sentences the window shows; a user reads them, so each is compared whole.
TEST_P(Sentence, isWhatTheUserReads) { EXPECT_EQ(describe(GetParam().error), GetParam().sentence); }

INSTANTIATE_TEST_SUITE_P(
    Error, Sentence,
    ::testing::Values(
        SentenceCase{"write refused",
                     {Step::Write, "/m/Mission-Info.txt", posix(std::errc::permission_denied)},
                     "Could not write \"/m/Mission-Info.txt\": Permission denied."},
        SentenceCase{"write stopped part-way",
                     {Step::Write, "/m/a.txt", posix(std::errc::no_space_on_device), 0, {}, true},
                     "Could not write \"/m/a.txt\": No space left on device; the file is now "
                     "incomplete."},
        SentenceCase{"write to a FIFO",
                     {Step::Write, "/m/fifo", Errc::NotRegularFile},
                     "Could not write \"/m/fifo\": Not a regular file."},
        SentenceCase{"read of a folder",
                     {Step::Read, "/m", posix(std::errc::is_a_directory)},
                     "\"/m\" is a folder, not a file."},
        SentenceCase{"read of a huge file",
                     {Step::Read, "/m/big", Errc::TooLarge},
                     "\"/m/big\" is larger than 64 MiB: too big for a mission information file."},
        SentenceCase{"huge bytes",
                     {Step::Read, {}, Errc::TooLarge},
                     "The file is larger than 64 MiB: too big for a mission information file."},
        SentenceCase{"read refused",
                     {Step::Read, "/m/a.txt", posix(std::errc::permission_denied)},
                     "Could not read \"/m/a.txt\": Permission denied."},
        SentenceCase{"empty bytes", {Step::Read, {}, Errc::EmptyFile}, "The file is empty."},
        SentenceCase{"binary bytes",
                     {Step::Read, {}, Errc::BinaryData},
                     "The file holds binary data (zero bytes): it is not a mission information "
                     "file, which is plain text."},
        SentenceCase{"line out of layout",
                     {Step::Read, {}, Errc::NotInLayout, 7, "expected an empty line, found \"x\""},
                     "Line 7: expected an empty line, found \"x\"."},
        SentenceCase{
            "file cut short",
            {Step::Read,
             {},
             Errc::EndsEarly,
             31,
             "expected a line starting \"     Size               : \", found \"     Si\""},
            "The file ends early, at line 31: expected a line starting \"     Size         "
            "      : \", found \"     Si\"."},
        SentenceCase{"read of a FIFO",
                     {Step::Read, "/m/fifo", Errc::NotRegularFile},
                     "\"/m/fifo\" is not a file but a device, a pipe or a socket: only a file can "
                     "be opened."},
        SentenceCase{"scratch folder of another user",
                     {Step::UseScratchFolder, "/c/quillwright", Errc::OtherOwner},
                     "Could not use the scratch folder \"/c/quillwright\", which belongs to "
                     "another user."},
        SentenceCase{
            "scratch file as a link",
            {Step::UseScratchFile, "/c/ya.qvx", posix(std::errc::too_many_symbolic_link_levels)},
            "Could not use the scratch file \"/c/ya.qvx\", which is a symbolic link."},
        SentenceCase{"scratch lock",
                     {Step::LockScratch, "/c/ya.qvx", posix(std::errc::no_lock_available)},
                     "Could not lock the scratch file \"/c/ya.qvx\": No locks available."}),
    test::kRowName);

TEST(Error, failureCarriesTheErrorAndItsSentence)
{
    const Error error{Step::ReadScratch, "/c/ya.qvx", posix(std::errc::io_error)};
    const Failure failure(error);
    EXPECT_EQ(failure.error().code, std::errc::io_error);
    EXPECT_EQ(std::string(failure.what()), describe(error));
}

}  // namespace
}  // namespace quillwright
