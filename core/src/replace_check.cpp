// SPDX-License-Identifier: MIT
// The one rule for what Create File asks before it replaces a file; each system's source only
// opens the file and says what it holds.
#include <string_view>

#include "quillwright/cp1252.h"
#include "reader_text.h"
#include "replace_support.h"

namespace quillwright::saving {

bool expectsAFile(const FileCheck& check) { return check.expected || !check.waivers.empty(); }

std::optional<Error>
questionBeforeReplacing(const fs::path& path, const FileIdentity& now, const FileCheck& check,
                        const std::function<std::optional<std::string>()>& contents)
{
    const auto ask = [&](Errc question, std::string detail = {}) {
        Error error = writeError(path, question);
        error.detail = std::move(detail);
        error.found = now;
        return error;
    };
    // An answer was about one file; a path that has been turned to another since is asked
    // about again, whatever that other file holds.
    if (const auto answered = check.lastAnswered(); answered && !now.sameFile(*answered))
        return ask(Errc::OtherFile, "the one you were just asked about");
    if (check.expected && !now.sameFile(*check.expected)) {
        if (check.asks(Errc::OtherFile, now))
            return ask(Errc::OtherFile);
    } else if (check.expected && now != *check.expected) {
        const Errc changed =
            check.seen == Seen::Opened ? Errc::ChangedSinceOpened : Errc::ChangedSinceWritten;
        if (check.asks(changed, now))
            return ask(changed);
    }
    if (check.asks(Errc::LosesCharacters, now)) {
        if (const std::optional<std::string> bytes = contents(); bytes && losesCharacters(*bytes))
            return ask(Errc::LosesCharacters);
    }
    return std::nullopt;
}

bool losesCharacters(std::string_view bytes)
{
    try {
        reading::WorkingText text(bytes);
        // Every character the code page lacks stands in the working text as one byte that the
        // code page leaves undefined; only where that byte is found can anything be lost.
        if (text.units().find('\x81') == std::string_view::npos)
            return false;
        return toCp1252(text.quote(text.units())).replaced > 0;
    } catch (const Failure&) {
        return true;
    }
}

}  // namespace quillwright::saving
