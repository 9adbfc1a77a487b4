// SPDX-License-Identifier: MIT
#include "quillwright/error.h"

#include "quillwright/file_size_limit.h"
#include "quillwright/paths.h"

namespace quillwright {

namespace {

// "1 MiB", "512 KiB" or "1,000 bytes": the limit as it was set.
std::string sizeLimit()
{
    // The largest unit that divides the limit evenly is used. With 256 << 10 = 262,144 bytes, the
    // MiB test leaves a remainder and the KiB test gives "256 KiB".
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * kKiB;
    if (kMaxMissionFileSize % kMiB == 0)
        return std::to_string(kMaxMissionFileSize / kMiB) + " MiB";
    if (kMaxMissionFileSize % kKiB == 0)
        return std::to_string(kMaxMissionFileSize / kKiB) + " KiB";
    return bytesText(kMaxMissionFileSize);
}

// The error category behind Errc: make_error_code pairs each Errc with it, so Errc values compare
// against std::error_code and yield the short messages below.
class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "quillwright"; }
    std::string message(int code) const override
    {
        switch (static_cast<Errc>(code)) {
        case Errc::NotRegularFile: return "Not a regular file";
        case Errc::OtherOwner: return "Belongs to another user";
        case Errc::EmptyFile: return "The file is empty";
        case Errc::TooLarge: return "Larger than " + sizeLimit();
        case Errc::BinaryData: return "Binary data";
        case Errc::NotInLayout: return "Not in the mission information file's layout";
        case Errc::OtherFile: return "Leads to another file";
        case Errc::ChangedSinceOpened: return "Changed on disk since it was opened";
        case Errc::ChangedSinceWritten: return "Changed on disk since it was last written";
        case Errc::LosesCharacters: return "Holds characters Windows-1252 lacks";
        case Errc::NotConfirmed: return "Not confirmed on disk";
        case Errc::ScratchLockHeld: return "Held by another process";
        case Errc::EndsEarly: return "The file ends early";
        case Errc::DanglingLink: return "A link to a file that does not exist";
        }
        // Reached for an int that is none of the enum's values.
        return "Unknown error";
    }
};

// Why a scratch folder or file the program insists on owning is not used.
std::string refusalReason(const std::error_code& code)
{
    // The wording continues a sentence after "which", as describe builds it, for example "Could
    // not use the scratch folder "x", which is a symbolic link." Any other code falls back to the
    // system's own message.
    if (code == Errc::OtherOwner)
        return "belongs to another user";
    if (code == Errc::NotRegularFile)
        return "is not a regular file";
    if (code == std::errc::too_many_symbolic_link_levels)
        return "is a symbolic link";
    return code.message();
}

// Sentences for Step::Read. Without a path the subject is "The file". For TooLarge, a detail such
// as "300 KiB" is put in as `"x" is 300 KiB, larger than 256 KiB: ...`.
std::string describeRead(const Error& error)
{
    const bool onDisk = !error.path.empty();
    const std::string file = onDisk ? shownPath(error.path) : "The file";
    if (error.code == Errc::TooLarge)
        return file + (error.detail.empty() ? std::string(" is") : " is " + error.detail + ",") +
               " larger than " + sizeLimit() + ": too big for a mission information file.";
    // The folder and device wordings are used only with a path; without one these codes take the
    // general sentence at the end.
    if (error.code == std::errc::is_a_directory && onDisk)
        return file + " is a folder, not a file.";
    if (error.code == Errc::NotRegularFile && onDisk)
        return file + " is not a file but a device, a pipe or a socket: only a file can be opened.";
    if (error.code == Errc::EmptyFile)
        return "The file is empty.";
    if (error.code == Errc::BinaryData)
        return "The file holds binary data (zero bytes): it is not a mission information file, "
               "which is plain text.";
    return "Could not read " + file + ": " + error.code.message() + ".";
}

// Sentences for Step::Write. OtherFile names the expected file when detail holds one. In the
// general case, `incomplete` adds that the file is now incomplete, with any detail after a colon;
// otherwise the detail follows a semicolon.
std::string describeWrite(const Error& error)
{
    const std::string path = shownPath(error.path);
    if (error.code == Errc::OtherFile && !error.detail.empty())
        return path + " now leads to another file than " + error.detail + ".";
    if (error.code == Errc::OtherFile)
        return path + " now leads to another file than the one that was opened or last "
                      "written there.";
    if (error.code == Errc::DanglingLink)
        return path + " is now a link to a file that does not exist, where a file was before; "
                      "it was not followed and nothing was written.";
    if (error.code == Errc::ChangedSinceOpened)
        return path + " has changed on disk since it was opened.";
    if (error.code == Errc::ChangedSinceWritten)
        return path + " has changed on disk since it was last written.";
    if (error.code == Errc::LosesCharacters)
        return path + " holds characters that the new file cannot hold (it uses the "
                      "Windows-1252 character set); they would be written as \"?\".";
    if (error.code == Errc::NotConfirmed)
        return path + " was written, but the system could not confirm that it is safely on disk: " +
               error.detail + ".";
    std::string sentence = "Could not write " + path + ": " + error.code.message();
    if (error.incomplete)
        sentence += error.detail.empty() ? "; the file is now incomplete"
                                         : "; the file is now incomplete: " + error.detail;
    else if (!error.detail.empty())
        sentence += "; " + error.detail;
    return sentence + ".";
}

std::string describeLock(const Error& error)
{
    const std::string path = shownPath(error.path);
    // A held lock names its holder from detail, else "another process".
    if (error.code == Errc::ScratchLockHeld)
        return "The scratch file " + path + " is held by " +
               (error.detail.empty() ? std::string("another process") : error.detail) +
               "; try again once it is done.";
    return "Could not lock the scratch file " + path + ": " + error.code.message() + ".";
}

}  // namespace

// A single function-local object, created on first use. Codes compare equal only within one
// category object, so every caller must get this same instance.
const std::error_category& quillwrightCategory()
{
    static const Category category;
    return category;
}

std::error_code make_error_code(Errc code)
{
    return {static_cast<int>(code), quillwrightCategory()};
}

// True for exactly these four codes. Any other, system codes included, is false.
bool isQuestion(const std::error_code& code)
{
    return code == Errc::OtherFile || code == Errc::ChangedSinceOpened ||
           code == Errc::ChangedSinceWritten || code == Errc::LosesCharacters;
}

std::string inQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    return out.append(1, '"').append(text).append(1, '"');
}

// Digits are grouped by three from the right: 262144 becomes "262,144 bytes" and 1000 becomes
// "1,000 bytes". Only a count of exactly 1 takes the singular.
std::string bytesText(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits + (count == 1 ? " byte" : " bytes");
}

std::string describe(const Error& error)
{
    if (error.line > 0) {
        std::string where =
            error.code == Errc::EndsEarly ? "The file ends early, at line " : "Line ";
        return where.append(std::to_string(error.line)).append(": ").append(error.detail) + ".";
    }
    const std::string path = shownPath(error.path);
    switch (error.step) {
    case Step::Read: return describeRead(error);
    case Step::Write: return describeWrite(error);
    case Step::UseScratchFolder:
        return "Could not use the scratch folder " + path + ", which " + refusalReason(error.code) +
               ".";
    case Step::UseScratchFile:
        return "Could not use the scratch file " + path + ", which " + refusalReason(error.code) +
               ".";
    case Step::WriteScratch:
        return "Could not write the scratch file " + path + ": " + error.code.message() + ".";
    case Step::ReadScratch:
        return "Could not read the scratch file " + path + ": " + error.code.message() + ".";
    case Step::LockScratch: return describeLock(error);
    case Step::UseFolder:
        // Only a foreign owner or a link gets the "which ..." wording; any other code gives the
        // system message after a colon.
        if (error.code == Errc::OtherOwner ||
            error.code == std::errc::too_many_symbolic_link_levels)
            return "Could not use the folder " + path + ", which " + refusalReason(error.code) +
                   ".";
        return "Could not use the folder " + path + ": " + error.code.message() + ".";
    case Step::Keep: return "Could not write " + path + ": " + error.code.message() + ".";
    }
    // Reached only for a Step value outside the switch.
    return error.code.message();
}

// what() returns the same sentence describe gives, and the Error itself is kept in m_error so its
// code, path and step stay at hand.
Failure::Failure(Error error) : std::runtime_error(describe(error)), m_error(std::move(error)) {}

}  // namespace quillwright
