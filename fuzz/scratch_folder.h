// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include "quillwright/paragraph_wrap.h"

namespace quillwright::fuzz {

// A scratch file in a folder of this process's own, quillwright-fuzz-PID, so that parallel
// fuzzing jobs never share one. The folder goes when the process exits normally; one left by a
// process that crashed or was ended is removed by the next run. Unless TMPDIR says otherwise
// the folder is in memory where the system offers that: the file is emptied and rewritten for
// every input, and on a disk that costs milliseconds each time.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const std::filesystem::path base = baseFolder();
        removeLeftovers(base);
        m_folder = base / (std::string(kPrefix) + std::to_string(::getpid()));
        std::error_code ec;
        if (!std::filesystem::create_directory(m_folder, ec))
            std::abort();
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        m_scratch.emplace(m_folder / ScratchFile::kFileName);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const ScratchFile& scratch() const { return *m_scratch; }

private:
    static constexpr std::string_view kPrefix = "quillwright-fuzz-";

    static std::filesystem::path baseFolder()
    {
        const char* tmpdir = std::getenv("TMPDIR");
        std::error_code ec;
        if ((!tmpdir || !*tmpdir) && std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    // Folders of processes that no longer run.
    static void removeLeftovers(const std::filesystem::path& base)
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0)
                continue;
            const std::string pid = name.substr(kPrefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
    }

    std::filesystem::path m_folder;
    std::optional<ScratchFile> m_scratch;
};

inline const ScratchFile& processScratch()
{
    static const ScratchFolder folder;
    return folder.scratch();
}

}  // namespace quillwright::fuzz
