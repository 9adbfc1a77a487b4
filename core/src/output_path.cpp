// SPDX-License-Identifier: MIT
#include "quillwright/output_path.h"

#include <algorithm>
#include <cwctype>

#include "quillwright/paths.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// \\server\share\...: a share on a server, which not every standard library on Windows
// parses as a root.
bool onShare(const fs::path& path)
{
    const std::wstring& s = path.native();
    return s.size() > 2 && separator(s[0]) && separator(s[1]) && !separator(s[2]);
}

bool sameDrive(const fs::path& a, const fs::path& b)
{
    const auto upper = [](wchar_t c) { return std::towupper(static_cast<wint_t>(c)); };
    const std::wstring x = a.root_name().native();
    const std::wstring y = b.root_name().native();
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(),
                      [&](wchar_t l, wchar_t r) { return upper(l) == upper(r); });
}
#else
bool onShare(const fs::path&) { return false; }
#endif

bool isAbsolute(const fs::path& path) { return onShare(path) || path.is_absolute(); }

// `name` in `folder`, with "." and ".." taken out.
std::string inFolder(const fs::path& folder, const fs::path& name)
{
    fs::path joined = (folder / name).lexically_normal();
#ifdef _WIN32
    // Normalising folds a share's leading two separators into one.
    if (onShare(folder) && !onShare(joined))
        joined = fs::path(L'\\' + joined.native());
#endif
    return utf8(joined);
}

}  // namespace

std::string outputPathFor(std::string_view typed, std::string_view lastFile)
{
    const fs::path path = pathFromUtf8(typed);
    if (isAbsolute(path))
        return std::string(typed);
    fs::path folder = pathFromUtf8(lastFile).parent_path();
    if (lastFile.empty() || !isAbsolute(folder))
        folder = defaultOutputFolder();
#ifdef _WIN32
    // "\name" is the root of the folder's drive. "D:name" means the folder last used on drive D,
    // which only the process knows: the folder itself on its own drive, else the drive's root.
    if (path.has_root_directory())
        return inFolder(fs::path(folder.root_name().native() + L"\\"), path.relative_path());
    if (path.has_root_name()) {
        if (!sameDrive(path, folder))
            folder = fs::path(path.root_name().native() + L"\\");
        return inFolder(folder, path.relative_path());
    }
#endif
    return inFolder(folder, path);
}

}  // namespace quillwright
