// SPDX-License-Identifier: MIT
#include "quillwright/private_folder.h"

// The Windows side: every path reaches the system as UTF-16, through std::filesystem or the
// wide C runtime calls. The folders under the user's profile admit only the user.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "file_handle.h"
#include "quillwright/paths.h"
#include "read_file.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

std::error_code systemCode(int error) { return {error ? error : EIO, std::generic_category()}; }

fs::path inFolder(const fs::path& folder, std::string_view name)
{
    // The name is converted from UTF-8, so non-ASCII names reach the system as the same
    // characters.
    return folder / pathFromUtf8(name);
}

// The system handle behind a C runtime descriptor; the descriptor still owns it.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

// Creates the folder and its parents and checks that a directory is there; no descriptor is kept
// (open here always passes -1), so the methods on this side test m_error to know whether the
// folder is usable.
PrivateFolder PrivateFolder::open(const fs::path& folder, Step step)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder is checked whatever create_directories reported; a non-directory there gives
    // ENOTDIR.
    if (ec || !fs::is_directory(folder, ec))
        return PrivateFolder(folder, -1, Error{step, folder, ec ? ec : systemCode(ENOTDIR)});
    return PrivateFolder(folder, -1, std::nullopt);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_error(std::move(other.m_error))
{
    other.m_fd = -1;
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    // Nothing needs closing first: open here never stores a descriptor.
    m_path = std::move(other.m_path);
    m_fd = other.m_fd;
    m_error = std::move(other.m_error);
    other.m_fd = -1;
    return *this;
}

PrivateFolder::~PrivateFolder() = default;

std::vector<std::string> PrivateFolder::names() const
{
    std::vector<std::string> out;
    std::error_code ec;
    if (m_error)
        return out;
    // An error ends the listing, keeping the names found so far; directory_iterator never yields
    // "." or "..".
    for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(utf8(it->path().filename()));
    return out;
}

std::optional<Error> PrivateFolder::write(std::string_view name, std::string_view bytes) const
{
    const fs::path target = inFolder(m_path, name);
    if (m_error)
        return m_error;
    std::random_device random;
    fs::path temporary;
    int fd = -1;
    // Starting at EEXIST runs the loop at least once; it tries again only while the random name
    // already exists, at most 16 times.
    errno_t error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        std::string temporaryName = ".";
        // E.g. "state" and a draw of 42 give ".state.42"; the modulo keeps the number to at most
        // nine digits.
        temporaryName.append(name).append(".").append(std::to_string(random() % 1000000000u));
        temporary = inFolder(m_path, temporaryName);
        // _O_EXCL makes an existing file at that name fail as EEXIST instead of being overwritten;
        // _SH_DENYNO lets others open it meanwhile.
        error = ::_wsopen_s(&fd, temporary.c_str(),
                            _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                            _S_IREAD | _S_IWRITE);
    }
    // After 16 clashes the error is still EEXIST and is returned.
    if (error)
        return Error{Step::Keep, target, systemCode(error)};
    FileHandle file(fd);
    int failed = writeAll(file.get(), bytes);
    // _commit flushes the file to disk before the rename shows it under the target name.
    if (!failed && ::_commit(file.get()) != 0)
        failed = errno ? errno : EIO;
    if (const int closed = file.close(); !failed)
        failed = closed;
    std::error_code ec;
    // fs::rename replaces an existing file at the target.
    if (!failed)
        fs::rename(temporary, target, ec);
    if (failed || ec) {
        // The temporary file is removed after any failure.
        fs::remove(temporary, ec);
        return Error{Step::Keep, target, failed ? systemCode(failed) : ec};
    }
    return std::nullopt;
}

// Opens the file by its path and checks only its kind and size before reading.
PrivateFolder::Contents PrivateFolder::read(std::string_view name, std::size_t limit) const
{
    Contents out;
    const fs::path path = inFolder(m_path, name);
    int fd = -1;
    if (const errno_t error = ::_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                                          _SH_DENYNO, _S_IREAD)) {
        out.error = Error{Step::Read, path, systemCode(error)};
        return out;
    }
    const FileHandle file(fd);
    struct _stat64 status {};
    // Pipes and devices such as CON report a type other than FILE_TYPE_DISK and could block or
    // never end, so they are refused before any read.
    if (::GetFileType(handleOf(fd)) != FILE_TYPE_DISK)
        out.error = Error{Step::Read, path, Errc::NotRegularFile};
    else if (::_fstat64(fd, &status) != 0)
        out.error = Error{Step::Read, path, systemCode(errno)};
    else if (static_cast<unsigned long long>(status.st_size) > limit)
        out.error = Error{Step::Read, path, Errc::TooLarge};
    if (out.error)
        return out;
    out.modified = static_cast<long long>(status.st_mtime);
    reading::FileBytes read;
    if (!reading::readUpTo(
            read, static_cast<std::size_t>(status.st_size), limit, [&](char* to, std::size_t size) {
                // _read takes an unsigned count, so each call asks for at most 1 << 30 bytes;
                // readUpTo keeps calling for the rest.
                return ::_read(fd, to, unsigned(std::min<std::size_t>(size, 1u << 30)));
            }))
        out.error = Error{Step::Read, path, read.error};
    else
        out.bytes = std::move(read.bytes);
    return out;
}

bool PrivateFolder::remove(std::string_view name) const
{
    std::error_code ec;
    // fs::remove gives false when nothing was there, so a missing file also gives false.
    return !m_error && fs::remove(inFolder(m_path, name), ec);
}

bool PrivateFolder::rename(std::string_view from, std::string_view to) const
{
    std::error_code ec;
    if (!m_error)
        fs::rename(inFolder(m_path, from), inFolder(m_path, to), ec);
    // True only when the folder opened and the rename raised no error.
    return !m_error && !ec;
}

bool PrivateFolder::makePrivate(std::string_view name) const
{
    std::error_code ec;
    // Changes no permissions: only reports whether the name is a regular file in a usable folder.
    return !m_error && fs::is_regular_file(inFolder(m_path, name), ec);
}

std::optional<PrivateFolder::Lock> PrivateFolder::tryLock(std::string_view name) const
{
    if (m_error)
        return std::nullopt;
    int fd = -1;
    // _O_CREAT makes the lock file if it is missing.
    if (::_wsopen_s(&fd, inFolder(m_path, name).c_str(),
                    _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                    _S_IREAD | _S_IWRITE) != 0)
        return std::nullopt;
    FileHandle file(fd);
    OVERLAPPED whole{};
    // Locks from offset 0 (the zeroed OVERLAPPED) the largest length the call can express, with
    // both halves MAXDWORD, and fails at once if another handle holds it.
    if (!::LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      MAXDWORD, MAXDWORD, &whole))
        return std::nullopt;
    // The lock is released when the Lock closes the descriptor.
    return Lock(file.release());
}

}  // namespace quillwright
