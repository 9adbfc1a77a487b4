// SPDX-License-Identifier: MIT
#include "quillwright/error.h"
#include "quillwright/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "temp_folder.h"

namespace quillwright {
namespace {

// Wraps a std::errc as a std::error_code; the expected sentences below end with the standard
// message of these codes, such as "Permission denied".
std::error_code posix(std::errc code) { return make_error_code(code); }

// One row of the sentence table: name labels the row, and error is brace-initialised from step,
// path and code, then optionally a line number, a detail text and a flag that the file was left
// incomplete.
struct SentenceCase {
    std::string name;
    Error error;
    std::string sentence;
};

// gtest prints a failing parameter with this, so a failure shows the row's name rather than a dump
// of the Error.
void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.name; }

class Sentence : public ::testing::TestWithParam<SentenceCase> {};

// These are the sentences the window shows; a user reads them, so each is compared whole.
TEST_P(Sentence, isWhatTheUserReads) { EXPECT_EQ(describe(GetParam().error), GetParam().sentence); }

// The step chooses the opening ("Could not write", "Could not use the folder", "Could not lock")
// and the code the wording, so one code reads differently per step, as NotRegularFile does for
// Write and Read. An empty path drops the quoted name. A nonzero line prefixes "Line N:", or "The
// file ends early, at line N:" for EndsEarly. The detail fills in a size or ends the sentence, and
// the flag adds "the file is now incomplete" before any detail. A 4000-character folder name is
// cut to three dots between its first 55 and last 50 characters, while the file name with its
// multi-byte character stays whole.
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
                     {Step::Read, "/m/big", Errc::TooLarge, 0, "3,145,728 bytes"},
                     "\"/m/big\" is 3,145,728 bytes, larger than 256 KiB: too big for a "
                     "mission information file."},
        SentenceCase{"huge bytes of a size not known",
                     {Step::Read, {}, Errc::TooLarge},
                     "The file is larger than 256 KiB: too big for a mission information file."},
        SentenceCase{"read refused",
                     {Step::Read, "/m/a.txt", posix(std::errc::permission_denied)},
                     "Could not read \"/m/a.txt\": Permission denied."},
        SentenceCase{"empty bytes", {Step::Read, {}, Errc::EmptyFile}, "The file is empty."},
        SentenceCase{"kept folder of another user",
                     {Step::UseFolder, "/d/quillwright", Errc::OtherOwner},
                     "Could not use the folder \"/d/quillwright\", which belongs to another user."},
        SentenceCase{"kept folder where a file is",
                     {Step::UseFolder, "/d/quillwright", posix(std::errc::not_a_directory)},
                     "Could not use the folder \"/d/quillwright\": Not a directory."},
        SentenceCase{"kept file on a full disk",
                     {Step::Keep, "/d/q/draft.json", posix(std::errc::no_space_on_device)},
                     "Could not write \"/d/q/draft.json\": No space left on device."},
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
                     "Could not lock the scratch file \"/c/ya.qvx\": No locks available."},
        SentenceCase{"path now leads to another file",
                     {Step::Write, "/m/a.txt", Errc::OtherFile},
                     "\"/m/a.txt\" now leads to another file than the one that was opened or "
                     "last written there."},
        SentenceCase{"changed since opened",
                     {Step::Write, "/m/a.txt", Errc::ChangedSinceOpened},
                     "\"/m/a.txt\" has changed on disk since it was opened."},
        SentenceCase{"changed since written",
                     {Step::Write, "/m/a.txt", Errc::ChangedSinceWritten},
                     "\"/m/a.txt\" has changed on disk since it was last written."},
        SentenceCase{"characters the new file loses",
                     {Step::Write, "/m/a.txt", Errc::LosesCharacters},
                     "\"/m/a.txt\" holds characters that the new file cannot hold (it uses the "
                     "Windows-1252 character set); they would be written as \"?\"."},
        SentenceCase{"replaced, not confirmed",
                     {Step::Write, "/m/a.txt", Errc::NotConfirmed, 0, "Input/output error"},
                     "\"/m/a.txt\" was written, but the system could not "
                     "confirm that it is safely on disk: Input/output error."},
        SentenceCase{
            "path turned to another file while a question was open",
            {Step::Write, "/m/a.txt", Errc::OtherFile, 0, "the one you were just asked about"},
            "\"/m/a.txt\" now leads to another file than the one you were just asked "
            "about."},
        SentenceCase{"dangling link where a file was",
                     {Step::Write, "/m/a.txt", Errc::DanglingLink},
                     "\"/m/a.txt\" is now a link to a file that does not exist, where a file was "
                     "before; it was not followed and nothing was written."},
        SentenceCase{"write stopped part-way, earlier text put back",
                     {Step::Write, "/m/a.txt", posix(std::errc::no_space_on_device), 0,
                      "the earlier text was put back"},
                     "Could not write \"/m/a.txt\": No space left on device; the earlier text "
                     "was put back."},
        SentenceCase{"a very long path is cut in the middle",
                     {Step::Write,
                      pathFromUtf8("/m/" + std::string(4000, 'd') +
                                   "/\xE6\x97\xA5"
                                   "end.txt"),
                      posix(std::errc::filename_too_long)},
                     "Could not write \"/m/" + std::string(55, 'd') + "..." + std::string(50, 'd') +
                         "/\xE6\x97\xA5"
                         "end.txt\": File name too long."},
        SentenceCase{"write stopped part-way, state known",
                     {Step::Write, "/m/a.txt", posix(std::errc::io_error), 0,
                      "it holds the first 4096 of the new file's 9000 bytes", true},
                     "Could not write \"/m/a.txt\": Input/output error; the file is now "
                     "incomplete: it holds the first 4096 of the new file's 9000 bytes."},
        SentenceCase{
            "scratch lock held by a named process",
            {Step::LockScratch, "/c/ya.qvx", Errc::ScratchLockHeld, 0, "quillwright (process 42)"},
            "The scratch file \"/c/ya.qvx\" is held by quillwright (process 42); try "
            "again once it is done."},
        SentenceCase{"scratch lock held by an unknown process",
                     {Step::LockScratch, "/c/ya.qvx", Errc::ScratchLockHeld},
                     "The scratch file \"/c/ya.qvx\" is held by another process; try again "
                     "once it is done."}),
    test::kRowName);

// isQuestion is true for the four codes a user may confirm and go past, and false for dangling
// links, unconfirmed syncs and non-regular files; each failure is labelled with the code's
// message.
TEST(Error, questionsAreTheCodesAUserMayWaive)
{
    for (const Errc code : {Errc::OtherFile, Errc::ChangedSinceOpened, Errc::ChangedSinceWritten,
                            Errc::LosesCharacters})
        EXPECT_TRUE(isQuestion(code)) << make_error_code(code).message();
    for (const Errc code : {Errc::DanglingLink, Errc::NotConfirmed, Errc::NotRegularFile})
        EXPECT_FALSE(isQuestion(code)) << make_error_code(code).message();
}

TEST(Error, failureCarriesTheErrorAndItsSentence)
{
    // An Error with no line or detail, from a step absent from the sentence table.
    const Error error{Step::ReadScratch, "/c/ya.qvx", posix(std::errc::io_error)};
    // Failure carries an Error as an exception: error() hands it back with its code, compared here
    // with the std::errc through the standard error_code comparison, and what() is exactly
    // describe's sentence, so a catcher can show what() as it stands.
    const Failure failure(error);
    EXPECT_EQ(failure.error().code, std::errc::io_error);
    EXPECT_EQ(std::string(failure.what()), describe(error));
}

}  // namespace
}  // namespace quillwright
