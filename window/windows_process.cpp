// SPDX-License-Identifier: MIT
#include "windows_process.h"

#include <windows.h>

#include <string>

#include "quillwright/build_info.h"

namespace quillwright::window {

namespace {

void writeConsole(HANDLE console, const QString& text)
{
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    ::WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
}

}  // namespace

bool writeToParentConsole(const QString& text, bool error)
{
    HANDLE handle = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN) {
        DWORD mode = 0;
        if (!::GetConsoleMode(handle, &mode))
            return false;
        writeConsole(handle, text);
        return true;
    }
    // Already attached is as good: some hosts hand a windowed program their console.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    // The command prompt does not wait for a windowed program and has shown its prompt
    // again: the text starts on a line of its own.
    writeConsole(console, QStringLiteral("\n") + text);
    ::CloseHandle(console);
    return true;
}

void markRunningCopy()
{
    // <temporary folder>\<app id>.running.<process id>, never closed: Windows deletes it when
    // the process ends, however it ends. No one else may delete it meanwhile, and an
    // installer that tries learns that the program runs.
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp))
        return;
    const QString appId = QString::fromUtf8(build::kAppId.data(), qsizetype(build::kAppId.size()));
    const std::wstring mark = std::wstring(temp) + appId.toStdWString() + L".running." +
                              std::to_wstring(::GetCurrentProcessId());
    // Made afresh, never through a link or over something already there, which it would
    // otherwise empty and then delete.
    ::CreateFileW(mark.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE |
                      FILE_FLAG_OPEN_REPARSE_POINT,
                  nullptr);
}

}  // namespace quillwright::window
