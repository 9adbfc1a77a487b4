// SPDX-License-Identifier: MIT
// console_launch PROGRAM ARGUMENTS...: starts PROGRAM from this console program's console the way
// a command prompt starts a windowed program: with no standard handles of its own, so that
// whatever it prints reaches the console only if it attaches to it. Waits for it to end and
// returns its exit code. The wine tests run it on a terminal and read what the console shows.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    std::wstring command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command += L' ';
        command += L'"' + std::wstring(argv[i]) + L'"';
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &start, &process))
        return 2;
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 2;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return int(code);
}
