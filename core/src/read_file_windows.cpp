// SPDX-License-Identifier: MIT
#include "read_file.h"

// The Windows side: the path reaches the system as UTF-16.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "file_handle.h"
#include "identity_windows.h"
#include "quillwright/error.h"

namespace quillwright::reading {

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
    FileBytes out;
    int fd = -1;
    errno_t error =
        ::_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD);
    std::error_code ec;
    // The system refuses a folder with "access denied"; say what it is instead.
    if (error == EACCES && std::filesystem::is_directory(path, ec))
        error = EISDIR;
    if (error) {
        out.error = std::error_code(error, std::generic_category());
        return out;
    }
    const FileHandle file(fd);
    // A pipe or a device (CON, COM1) would be read without end or wait for input.
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        out.error = Errc::NotRegularFile;
        return out;
    }
    struct _stat64 status {};
    if (::_fstat64(fd, &status) != 0) {
        out.error = std::error_code(errno ? errno : EIO, std::generic_category());
        return out;
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        out.error = Errc::TooLarge;
        return out;
    }
    const auto readSome = [&](char* buffer, std::size_t size) {
        return ::_read(fd, buffer, unsigned(std::min<std::size_t>(size, 1u << 30)));
    };
    if (readUpTo(out, static_cast<std::size_t>(status.st_size), limit, readSome))
        out.identity = identityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    return out;
}

}  // namespace quillwright::reading
