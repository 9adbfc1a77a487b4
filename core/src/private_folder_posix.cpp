// SPDX-License-Identifier: MIT
#include "quillwright/private_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_handle.h"
#include "read_file.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

// A zero errno still reports a failure, as EIO, so a refused call never yields an empty error
// code.
std::error_code systemCode(int error) { return {error ? error : EIO, std::generic_category()}; }

bool isLink(const fs::path& path)
{
    struct stat status {};
    // lstat looks at the entry itself, so this answers whether the last component is a link.
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

// Makes the folder if needed and keeps a descriptor to it, once it is a real directory owned by
// the effective user with mode 0700; a refusal yields a folder with no descriptor and the error,
// which write hands back and names treats as an empty folder.
PrivateFolder PrivateFolder::open(const fs::path& given, Step step)
{
    // Named as a file's parent, so that a trailing slash does not follow a link.
    const fs::path folder = (given / "x").parent_path();
    std::error_code ignored;
    // Parents get default modes and their errors are ignored, as is mkdir's result below: an
    // existing folder is fine, and any other failure shows when the folder is opened.
    fs::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    FileHandle fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Saved at once, since isLink makes another system call that can change errno.
    const int error = errno;
    const auto refused = [&](std::error_code code) {
        return PrivateFolder(folder, -1, Error{step, folder, code});
    };
    // O_NOFOLLOW on a link fails as ELOOP or ENOTDIR; lstat tells a link from a plain non-folder
    // so each gets its own error.
    if (!fd && (error == ELOOP || error == ENOTDIR) && isLink(folder))
        return refused(make_error_code(std::errc::too_many_symbolic_link_levels));
    if (!fd)
        return refused(systemCode(error));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return refused(systemCode(errno));
    // A folder owned by another user is refused rather than re-moded.
    if (status.st_uid != ::geteuid())
        return refused(Errc::OtherOwner);
    // All permission bits, setuid, setgid and sticky included, are compared: e.g. 0755 or 01700 is
    // set to 0700 through the descriptor, so the change reaches the folder that was checked.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return refused(systemCode(errno));
    // The object now owns the descriptor and closes it when destroyed.
    return PrivateFolder(folder, fd.release(), std::nullopt);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_error(std::move(other.m_error))
{
    // -1 leaves the moved-from object with no descriptor, so its destructor does not close the one
    // now held here.
    other.m_fd = -1;
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before is closed, or it would leak when overwritten.
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        m_error = std::move(other.m_error);
        other.m_fd = -1;
    }
    return *this;
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<std::string> PrivateFolder::names() const
{
    std::vector<std::string> out;
    if (m_fd < 0)
        return out;
    // A second descriptor: closedir closes the one it is given.
    const int copy = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir owns `copy` and closedir closes it; on failure it is closed below.
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return out;
    }
    // Names come in readdir's order, unsorted.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            out.push_back(name);
    }
    ::closedir(dir);
    return out;
}

std::optional<Error> PrivateFolder::write(std::string_view name, std::string_view bytes) const
{
    const fs::path target = m_path / std::string(name);
    // A folder that failed to open reports the error from its own opening, not one about this
    // name.
    if (m_fd < 0)
        return m_error;
    std::random_device random;
    std::string temporary;
    FileHandle file;
    // Up to 16 random names are tried; O_EXCL makes a clash fail with EEXIST, the only error that
    // leads to another try.
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        char suffix[24];
        // E.g. name "state" and a draw of 42 give ".state.42", a hidden sibling in the same
        // folder, so the rename below stays within one file system.
        std::snprintf(suffix, sizeof suffix, ".%u", static_cast<unsigned>(random()));
        temporary.reserve(name.size() + sizeof suffix + 1);
        temporary.assign(1, '.');
        temporary.append(name.data(), name.size());
        temporary.append(suffix);
        // O_EXCL with O_NOFOLLOW means an existing file or link at the temporary name is never
        // written through.
        file.reset(::openat(m_fd, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return Error{Step::Keep, target, systemCode(errno)};
    int error = writeAll(file.get(), bytes);
    // The bytes reach the disk before the rename puts them under the target name.
    if (!error && ::fsync(file.get()) != 0)
        error = errno ? errno : EIO;
    // The file is closed in every case, but a close failure only counts when nothing failed before
    // it.
    if (const int closed = file.close(); !error)
        error = closed;
    // renameat replaces an existing file of that name in one step, so a reader sees the old
    // contents or the new ones.
    if (!error && ::renameat(m_fd, temporary.c_str(), m_fd, std::string(name).c_str()) != 0)
        error = errno ? errno : EIO;
    // On any failure the temporary file is unlinked; that unlink's own result is not checked.
    if (error) {
        ::unlinkat(m_fd, temporary.c_str(), 0);
        return Error{Step::Keep, target, systemCode(error)};
    }
    return std::nullopt;
}

// Opens the name relative to the folder's descriptor and refuses links, non-regular files, files
// of another user and files over `limit` before any byte is read; `modified` is set only when all
// those checks pass.
PrivateFolder::Contents PrivateFolder::read(std::string_view name, std::size_t limit) const
{
    Contents out;
    const fs::path path = m_path / std::string(name);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the kind is then checked on
    // the opened descriptor.
    FileHandle file(::openat(m_fd, std::string(name).c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    // With O_NOFOLLOW, ELOOP means the name is a link, and it is reported as one.
    if (!file && errno == ELOOP)
        out.error =
            Error{Step::Read, path, make_error_code(std::errc::too_many_symbolic_link_levels)};
    else if (!file || ::fstat(file.get(), &status) != 0)
        out.error = Error{Step::Read, path, systemCode(errno)};
    else if (!S_ISREG(status.st_mode))
        out.error = Error{Step::Read, path, Errc::NotRegularFile};
    else if (status.st_uid != ::geteuid())
        out.error = Error{Step::Read, path, Errc::OtherOwner};
    else if (static_cast<unsigned long long>(status.st_size) > limit)
        out.error = Error{Step::Read, path, Errc::TooLarge};
    if (out.error)
        return out;
    // Whole seconds from st_mtime; any fraction is dropped.
    out.modified = static_cast<long long>(status.st_mtime);
    // Read to the limit and one byte past it, so that a file that grew meanwhile is refused too.
    reading::FileBytes read;
    // st_size only sizes the buffer; readUpTo refuses the file if more than `limit` bytes arrive.
    if (!reading::readUpTo(
            read, static_cast<std::size_t>(status.st_size), limit,
            [&](char* to, std::size_t size) { return ::read(file.get(), to, size); }))
        out.error = Error{Step::Read, path, read.error};
    else
        out.bytes = std::move(read.bytes);
    return out;
}

bool PrivateFolder::remove(std::string_view name) const
{
    // False for a folder without a descriptor as well as for a failed unlink.
    return m_fd >= 0 && ::unlinkat(m_fd, std::string(name).c_str(), 0) == 0;
}

bool PrivateFolder::rename(std::string_view from, std::string_view to) const
{
    return m_fd >= 0 &&
           ::renameat(m_fd, std::string(from).c_str(), m_fd, std::string(to).c_str()) == 0;
}

// Sets an owned regular file to 0600 unless it already is; false for a missing name, a link, a
// non-regular file, another user's file or a failed chmod.
bool PrivateFolder::makePrivate(std::string_view name) const
{
    FileHandle file(::openat(m_fd, std::string(name).c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    return (status.st_mode & 07777) == 0600 || ::fchmod(file.get(), 0600) == 0;
}

std::optional<PrivateFolder::Lock> PrivateFolder::tryLock(std::string_view name) const
{
    if (m_fd < 0)
        return std::nullopt;
    const std::string file(name);
    // A missing lock file is created at 0600; an existing one is opened as it stands.
    FileHandle fd(::openat(m_fd, file.c_str(),
                           O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                           0600));
    struct stat held {};
    struct stat now {};
    // As in read, a link, a non-regular file or another user's file gives no lock.
    if (!fd || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid())
        return std::nullopt;
    // flock rather than fcntl locks: those vanish when any descriptor of the file is closed.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // A holder that was done removed the file before letting go: the lock is on a file no
    // longer there, and someone else may already hold the one that is.
    if (::fstatat(m_fd, file.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_ino != held.st_ino || now.st_dev != held.st_dev)
        return std::nullopt;
    // The Lock owns the descriptor; the lock lasts until the Lock closes it.
    return Lock(fd.release());
}

}  // namespace quillwright
