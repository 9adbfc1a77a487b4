// SPDX-License-Identifier: MIT
#include <cwchar>

// windows.h first: the shell's headers build on it.
#include <windows.h>

#include <shlobj.h>

#include "quillwright/output_path.h"

namespace quillwright {

std::filesystem::path defaultOutputFolder()
{
    // The known folder, asked for each time: a redirection made while the program runs counts.
    // Standard accounts may make folders in the root of the system drive but not files, so
    // the root is the last resort only.
    PWSTR documents = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &documents)))
        folder = documents;
    ::CoTaskMemFree(documents);
    if (folder.is_absolute())
        return folder;
    if (const wchar_t* profile = ::_wgetenv(L"USERPROFILE"); profile && *profile)
        if (std::filesystem::path(profile).is_absolute())
            return profile;
    return L"C:\\";
}

}  // namespace quillwright
