// SPDX-License-Identifier: MIT
#include "quillwright/scratch_file.h"

#include <cerrno>
#include <system_error>

#include "file_handle.h"
#include "scratch_support.h"

namespace quillwright {

namespace fs = std::filesystem;

// False when nothing was at the path or removal failed; never throws.
bool ScratchFile::remove() const
{
    std::error_code ec;
    return fs::remove(m_path, ec);
}

void ScratchFile::Session::write(std::string_view bytes)
{
    if (const int error = writeAll(m_fd, bytes))
        fail(m_scratch.path(), error, Step::WriteScratch);
    // rewind cuts the file at this count, dropping any longer tail from before.
    m_written += bytes.size();
}

}  // namespace quillwright
