// SPDX-License-Identifier: MIT
#include "quillwright/output_path.h"

#include <algorithm>
#include <cwctype>

#include "quillwright/error.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
bool sameDrive(const fs::path& a, const fs::path& b)
{
    const auto upper = [](wchar_t c) { return std::towupper(static_cast<wint_t>(c)); };
    const std::wstring& x = a.root_name().native();
    const std::wstring& y = b.root_name().native();
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(),
                      [&](wchar_t l, wchar_t r) { return upper(l) == upper(r); });
}
#endif

}  // namespace

std::string outputPathFor(std::string_view typed, std::string_view lastFile)
{
    const fs::path path = pathFromUtf8(typed);
    if (path.is_absolute())
        return std::string(typed);
    fs::path folder = pathFromUtf8(lastFile).parent_path();
    if (lastFile.empty() || !folder.is_absolute())
        folder = defaultOutputFolder();
#ifdef _WIN32
    // "\name" is the root of the folder's drive. "D:name" means the folder last used on drive D,
    // which only the process knows: the folder itself on its own drive, else the drive's root.
    if (path.has_root_directory())
        return utf8((folder.root_name() / path).lexically_normal());
    if (path.has_root_name()) {
        if (!sameDrive(path, folder))
            folder = path.root_name() / L"\\";
        return utf8((folder / path.relative_path()).lexically_normal());
    }
#endif
    return utf8((folder / path).lexically_normal());
}

}  // namespace quillwright
