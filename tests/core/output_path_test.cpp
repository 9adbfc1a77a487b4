// SPDX-License-Identifier: MIT
#include "quillwright/output_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "quillwright/error.h"
#include "quillwright/mission_form.h"
#include "quillwright/paths.h"
#include "temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillwright {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Moves the user's Documents known folder for the life of the object, as a redirection does.
class RedirectedDocuments {
public:
    explicit RedirectedDocuments(const fs::path& folder)
    {
        ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key);
        m_saved.resize(1024);
        DWORD size = DWORD(m_saved.size() * sizeof(wchar_t));
        m_had = ::RegQueryValueExW(m_key, L"Personal", nullptr, &m_type,
                                   reinterpret_cast<BYTE*>(m_saved.data()), &size) == ERROR_SUCCESS;
        m_saved.resize(size / sizeof(wchar_t));
        set(REG_EXPAND_SZ, folder.native() + L'\0');
    }
    ~RedirectedDocuments()
    {
        if (m_had)
            set(m_type, m_saved);
        else
            ::RegDeleteValueW(m_key, L"Personal");
        ::RegCloseKey(m_key);
    }
    RedirectedDocuments(const RedirectedDocuments&) = delete;
    RedirectedDocuments& operator=(const RedirectedDocuments&) = delete;

    // Only where the registry is the prefix's own: on a real machine the developer's
    // Documents would move for as long as the test runs.
    static bool allowed()
    {
        return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    }

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    void set(DWORD type, const std::wstring& value)
    {
        ::RegSetValueExW(m_key, L"Personal", 0, type, reinterpret_cast<const BYTE*>(value.data()),
                         DWORD(value.size() * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    DWORD m_type = REG_EXPAND_SZ;
    bool m_had = false;
    std::wstring m_saved;
};
#endif

// The default folder and the start-up output path, with the folder the system names moved to
// one whose name is not in any ANSI code page.
TEST(OutputPath, defaultFolderIsTheOneTheSystemNames)
{
    const test::TempFolder temp;
    const fs::path folder = temp.path() / pathFromUtf8("Dokumente \u0394\u03bf\u03ba \u6587\u66f8");
    fs::create_directory(folder);
#ifdef _WIN32
    if (!RedirectedDocuments::allowed())
        GTEST_SKIP() << "moves the user's Documents folder: run under wine only";
    const RedirectedDocuments redirected(folder);
#else
    const char* saved = std::getenv("HOME");
    const std::string home = saved ? saved : "";
    ::setenv("HOME", folder.c_str(), 1);
#endif
    EXPECT_EQ(defaultOutputFolder(), folder);
    EXPECT_EQ(MissionForm().text("txtCreOutputFile"), utf8(folder / "Mission-Info.txt"));
    EXPECT_EQ(outputPathFor("MyLevel.txt", ""), utf8(folder / "MyLevel.txt"));
#ifndef _WIN32
    saved ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
#endif
}

// A name without a folder goes beside the file last opened or written, or into the default
// folder, whatever the working folder is; an absolute path stays exactly as typed.
TEST(OutputPath, relativeNamesNeverUseTheWorkingFolder)
{
    const std::string home = utf8(defaultOutputFolder());
#ifdef _WIN32
    const std::string last = "D:\\Missions\\Ada Rook\\Mission-Info.txt";
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Levels\\Mission-Info.txt", "C:\\Levels\\Mission-Info.txt"},
        {"c:/levels/../Levels/x.txt", "c:/levels/../Levels/x.txt"},
        {"\\\\server\\share\\x.txt", "\\\\server\\share\\x.txt"},
        {"MyLevel.txt", "D:\\Missions\\Ada Rook\\MyLevel.txt"},
        {"sub\\MyLevel.txt", "D:\\Missions\\Ada Rook\\sub\\MyLevel.txt"},
        {"..\\MyLevel.txt", "D:\\Missions\\MyLevel.txt"},
        {"d:MyLevel.txt", "D:\\Missions\\Ada Rook\\MyLevel.txt"},
        {"E:MyLevel.txt", "E:\\MyLevel.txt"},
        {"\\MyLevel.txt", "D:\\MyLevel.txt"},
    };
#else
    const std::string last = "/srv/missions/Ada Rook/Mission-Info.txt";
    const std::pair<std::string, std::string> cases[] = {
        {"/levels/Mission-Info.txt", "/levels/Mission-Info.txt"},
        {"/levels/../x.txt", "/levels/../x.txt"},
        {"MyLevel.txt", "/srv/missions/Ada Rook/MyLevel.txt"},
        {"sub/MyLevel.txt", "/srv/missions/Ada Rook/sub/MyLevel.txt"},
        {"../MyLevel.txt", "/srv/missions/MyLevel.txt"},
        {"./MyLevel.txt", "/srv/missions/Ada Rook/MyLevel.txt"},
    };
#endif
    const fs::path working = fs::current_path();
    const test::TempFolder elsewhere;
    fs::current_path(elsewhere.path());
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(outputPathFor(typed, last), expected) << typed;
#ifdef _WIN32
    EXPECT_EQ(outputPathFor("MyLevel.txt", "\\\\server\\share\\Missions\\M.txt"),
              "\\\\server\\share\\Missions\\MyLevel.txt");
#endif
    EXPECT_EQ(outputPathFor("MyLevel.txt", ""), utf8(fs::path(home) / "MyLevel.txt"));
    // A last file that is not absolute tells nothing about where the author looks.
    EXPECT_EQ(outputPathFor("MyLevel.txt", "Mission-Info.txt"),
              utf8(fs::path(home) / "MyLevel.txt"));
    fs::current_path(working);
}

}  // namespace
}  // namespace quillwright
