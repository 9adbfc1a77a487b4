// SPDX-License-Identifier: MIT
#include "quillwright/scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include "file_handle.h"
#include "scratch_support.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

// The system handle behind a C runtime descriptor, which LockFileEx and UnlockFileEx need.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

ScratchFile ScratchFile::inUserFolder()
{
    // The per-user temporary folder, whose access list admits only its owner.
    std::error_code ec;
    // On failure temp_directory_path returns an empty path, leaving the bare file name, relative
    // to the current folder.
    return ScratchFile(fs::temp_directory_path(ec) / kFileName);
}

ScratchFile::Session ScratchFile::open() const
{
    int fd = -1;
    // _SH_DENYNO lets others open the file; the lock below is what keeps two sessions apart.
    if (const errno_t error =
            ::_wsopen_s(&fd, m_path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                        _SH_DENYNO, _S_IREAD | _S_IWRITE))
        fail(m_path, error, Step::WriteScratch);
    FileHandle file(fd);
    OVERLAPPED whole{};
    // Offset 0 with length MAXDWORD:MAXDWORD covers the whole file however it grows; without
    // LOCKFILE_FAIL_IMMEDIATELY this waits for any other holder.
    if (!::LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        fail(m_path, EACCES, Step::LockScratch);
    return Session(*this, file.release());
}

ScratchFile::Session::~Session()
{
    // Releases the same range open locked, before the descriptor closes.
    OVERLAPPED whole{};
    ::UnlockFileEx(handleOf(m_fd), 0, MAXDWORD, MAXDWORD, &whole);
    ::_close(m_fd);
}

void ScratchFile::Session::rewind()
{
    if (const errno_t error = ::_chsize_s(m_fd, static_cast<long long>(m_written)))
        fail(m_scratch.path(), error, Step::WriteScratch);
    if (::_lseeki64(m_fd, 0, SEEK_SET) != 0)
        fail(m_scratch.path(), errno, Step::ReadScratch);
}

std::size_t ScratchFile::Session::read(char* buffer, std::size_t size)
{
    // _read takes an unsigned count and returns int, so one call reads at most 0x40000000 bytes.
    const int got = ::_read(m_fd, buffer, size > 0x40000000 ? 0x40000000u : unsigned(size));
    if (got < 0)
        fail(m_scratch.path(), errno, Step::ReadScratch);
    return static_cast<std::size_t>(got);
}

}  // namespace quillwright
