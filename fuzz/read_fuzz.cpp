// SPDX-License-Identifier: MIT
// Any bytes as a mission information file: either refused with a message that names its line,
// or read into a form whose file, read again into a fresh form, is written the same
// (write, read, write is a fixed point).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "quillwright/fields.h"
#include "quillwright/mission_file.h"
#include "quillwright/mission_form.h"
#include "quillwright/mission_open.h"
#include "scratch_folder.h"

namespace {

using namespace quillwright;
using quillwright::fuzz::check;

// Open the read values in a wizard started on another day, then Create File.
std::string writeAfterOpening(const ReadOutcome& read)
{
    MissionForm form;
    form.setText("txtGenDate", "Jan 1, 2000");
    form.setText("txtGenReleaseDate", "Jan 1, 2000");
    fillListsAndDefaults(form);
    applyMissionFile(form, read, [&](Field field) { followChoice(form, field); });
    WriteOutcome outcome;
    std::string bytes = buildMissionFile(form, quillwright::fuzz::processScratch(), outcome);
    check(outcome.ok(), "the file of an opened form can be built");
    return bytes;
}

void checkRefusal(std::string_view bytes, const ReadOutcome& read)
{
    check(std::all_of(read.values.begin(), read.values.end(),
                      [](const std::string& value) { return value.empty(); }),
          "a refused file gives no values");
    const std::size_t line = read.error->line;
    if (line == 0) {
        check(bytes.empty() || bytes == "\xEF\xBB\xBF" || bytes == "\xFF\xFE" ||
                  bytes == "\xFE\xFF" || bytes.size() > kMaxMissionFileSize ||
                  bytes.find('\0') != std::string_view::npos,
              "only an empty, binary or huge file is refused without naming a line");
        return;
    }
    const std::string named = "Line " + std::to_string(line) + ":";
    const std::string endsEarly = "The file ends early, at line " + std::to_string(line) + ":";
    const std::string sentence = describe(*read.error);
    check(sentence.rfind(read.error->code == Errc::EndsEarly ? endsEarly : named, 0) == 0,
          "a refusal's message starts with the line it names");
    // Lines end at LF, or in a file without one at CR (in UTF-16 too, one such byte each); a
    // file that ends too soon is refused at the line after its last.
    const auto ends = std::max(std::count(bytes.begin(), bytes.end(), '\n'),
                               std::count(bytes.begin(), bytes.end(), '\r'));
    check(line <= static_cast<std::size_t>(ends) + 2,
          "a refusal names a line of the file, or the one after it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ReadOutcome read = readMissionFile(bytes);
    if (!read.ok()) {
        checkRefusal(bytes, read);
        return 0;
    }
    const std::string first = writeAfterOpening(read);
    const ReadOutcome again = readMissionFile(first);
    check(again.ok(), "a file written after opening one reads back");
    check(writeAfterOpening(again) == first, "write, read, write gives the same file");
    return 0;
}
