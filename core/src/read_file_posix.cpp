// SPDX-License-Identifier: MIT
#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_handle.h"
#include "identity_posix.h"
#include "quillwright/error.h"

namespace quillwright::reading {

namespace {

std::error_code lastError() { return {errno ? errno : EIO, std::generic_category()}; }

}  // namespace

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
    FileBytes out;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the kind is checked on what was
    // opened, so nothing can be swapped in between.
    errno = 0;
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) {
        out.error = lastError();
        // The system cannot open a socket at all; say what it is.
        if (errno == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            out.error = Errc::NotRegularFile;
        return out;
    }
    if (S_ISDIR(status.st_mode))
        out.error = make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(status.st_mode))
        out.error = Errc::NotRegularFile;
    else if (static_cast<std::size_t>(status.st_size) > limit)
        out.error = Errc::TooLarge;
    if (out.error)
        return out;
    const auto readSome = [&](char* buffer, std::size_t size) {
        return ::read(file.get(), buffer, size);
    };
    if (readUpTo(out, static_cast<std::size_t>(status.st_size), limit, readSome) &&
        ::fstat(file.get(), &status) == 0)
        out.identity = identityOf(status);
    return out;
}

}  // namespace quillwright::reading
