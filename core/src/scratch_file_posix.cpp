// SPDX-License-Identifier: MIT
#include "quillwright/scratch_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "file_handle.h"
#include "quillwright/private_folder.h"
#include "scratch_support.h"

namespace quillwright {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(Step step, const fs::path& path, std::error_code why)
{
    throw Failure(Error{step, path, why});
}

// The same rule as every use of the folder applies: the folder itself is no link.
bool isPrivateFolder(const char* given)
{
    struct stat status {};
    // Named as its scratch file's parent, so that a trailing slash does not follow a link.
    const fs::path folder = given ? (fs::path(given) / "x").parent_path() : fs::path();
    return given && folder.is_absolute() && ::lstat(folder.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 0777) == 0700;
}

// The process that holds a lock on the file, as the kernel lists it ("name (process 123)"), or
// an empty string where it cannot say.
std::string lockHolder(const struct stat& file)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, advisory, mode, pid, where;
        if (!(fields >> id >> kind) || kind == "->" ||
            !(fields >> advisory >> mode >> pid >> where))
            continue;
        if (where != device)
            continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        return (name.empty() ? std::string("a process") : name) + " (process " + pid + ")";
    }
    return {};
}

// Waits a bounded time for another copy of the program to finish its paragraph, then says who
// keeps the file, so that Create File never hangs on someone else's lock.
void lockWithin(int fd, const fs::path& path, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            fail(path, errno, Step::LockScratch);
        if (std::chrono::steady_clock::now() >= deadline) {
            struct stat status {};
            ::fstat(fd, &status);
            throw Failure(
                Error{Step::LockScratch, path, Errc::ScratchLockHeld, 0, lockHolder(status)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool isAbsolute(const char* folder) { return folder && fs::path(folder).is_absolute(); }

// The program's own folder: quillwright/ in the cache folder of an absolute home; failing any
// home, a folder named after the user in the system's temporary folder.
fs::path programFolder()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); isAbsolute(cache))
        return fs::path(cache) / "quillwright";
    if (const char* home = std::getenv("HOME"); isAbsolute(home))
        return fs::path(home) / ".cache" / "quillwright";
    if (const passwd* account = ::getpwuid(::geteuid()); account && isAbsolute(account->pw_dir))
        return fs::path(account->pw_dir) / ".cache" / "quillwright";
    return fs::path("/tmp") / ("quillwright-" + std::to_string(::geteuid()));
}

// The folder is a private folder like every other the program keeps; a refusal names the
// folder, any other failure the scratch file.
PrivateFolder openOwnFolder(const fs::path& scratch)
{
    PrivateFolder folder = PrivateFolder::open(scratch.parent_path(), Step::UseScratchFolder);
    if (const std::optional<Error>& error = folder.error()) {
        if (error->code == Errc::OtherOwner ||
            error->code == std::errc::too_many_symbolic_link_levels)
            throw Failure(*error);
        fail(scratch, error->code.value(), Step::WriteScratch);
    }
    return folder;
}

}  // namespace

ScratchFile ScratchFile::inUserFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); isPrivateFolder(runtime))
        return ScratchFile(fs::path(runtime) / kFileName, true);
    return ScratchFile(programFolder() / kFileName, true);
}

ScratchFile::Session ScratchFile::open() const
{
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    std::optional<PrivateFolder> folder;
    if (m_ownFolder)
        folder = openOwnFolder(m_path);
    const std::string name = m_ownFolder ? m_path.filename().string() : m_path.string();
    FileHandle file(::openat(folder ? folder->descriptor() : AT_FDCWD, name.c_str(), kFlags, 0600));
    const int error = errno;
    struct stat status {};
    if (!file && error == ELOOP)
        refuse(Step::UseScratchFile, m_path,
               make_error_code(std::errc::too_many_symbolic_link_levels));
    if (!file || ::fstat(file.get(), &status) != 0)
        fail(m_path, error, Step::WriteScratch);
    if (!S_ISREG(status.st_mode))
        refuse(Step::UseScratchFile, m_path, Errc::NotRegularFile);
    if (status.st_uid != ::geteuid())
        refuse(Step::UseScratchFile, m_path, Errc::OtherOwner);
    if ((status.st_mode & 0777) != 0600 && ::fchmod(file.get(), 0600) != 0)
        fail(m_path, errno, Step::WriteScratch);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    // flock rather than fcntl locks: those vanish when any descriptor of the file is closed.
    lockWithin(file.get(), m_path, kLockWait);
    return Session(*this, file.release());
}

ScratchFile::Session::~Session() { ::close(m_fd); }

// Cutting the old tail after writing, rather than emptying the file first, spares the
// flush that some file systems start when a file is emptied and written again.
void ScratchFile::Session::rewind()
{
    if (::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0)
        fail(m_scratch.path(), errno, Step::WriteScratch);
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        fail(m_scratch.path(), errno, Step::ReadScratch);
}

std::size_t ScratchFile::Session::read(char* buffer, std::size_t size)
{
    for (;;) {
        const auto got = ::read(m_fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            fail(m_scratch.path(), errno, Step::ReadScratch);
    }
}

}  // namespace quillwright
