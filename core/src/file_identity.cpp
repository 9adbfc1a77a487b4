// SPDX-License-Identifier: MIT
#include "quillwright/file_identity.h"

#include <algorithm>

#include "quillwright/cp1252.h"

namespace quillwright {

std::optional<KnownFile> knowFile(const std::string& path, Seen seen)
{
    const std::optional<FileIdentity> identity = identifyFile(pathFromUtf8(path));
    if (!identity)
        return std::nullopt;
    return KnownFile{path, *identity, seen};
}

FileCheck FileCheck::forPath(const std::optional<KnownFile>& known, std::string_view path)
{
    FileCheck check;
    if (known && known->path == path) {
        check.expected = known->identity;
        check.seen = known->seen;
    }
    return check;
}

bool FileCheck::asks(Errc question) const
{
    return std::find(waived.begin(), waived.end(), question) == waived.end();
}

bool isQuestion(const std::error_code& code)
{
    return code == Errc::OtherFile || code == Errc::ChangedSinceOpened ||
           code == Errc::ChangedSinceWritten || code == Errc::LosesCharacters;
}

bool holdsCharactersCp1252Lacks(std::string_view bytes)
{
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Bom.size()) != kUtf8Bom)
        return false;
    // Malformed sequences count too: the reader refuses such a file, so nothing of it is known.
    return toCp1252(bytes.substr(kUtf8Bom.size())).replaced > 0;
}

}  // namespace quillwright
