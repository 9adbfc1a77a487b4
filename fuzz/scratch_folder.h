// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "quillwright/paragraph_wrap.h"

namespace quillwright::fuzz {

// A scratch file in a folder of this process's own, so that parallel fuzzing jobs never share
// one; the folder goes when the process exits normally. Unless TMPDIR says otherwise the folder
// is in memory where the system offers that: the file is emptied and rewritten for every input,
// and on a disk that costs milliseconds each time.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string name = (baseFolder() / "quillwright-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data()))
            std::abort();
        m_folder = name;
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
    static std::filesystem::path baseFolder()
    {
        const char* tmpdir = std::getenv("TMPDIR");
        std::error_code ec;
        if ((!tmpdir || !*tmpdir) && std::filesystem::is_directory("/dev/shm", ec))
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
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
