// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillwright {

// A descriptor closed when it goes out of scope; -1 holds nothing.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~FileHandle() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
#ifdef _WIN32
            ::_close(m_fd);
#else
            ::close(m_fd);
#endif
        m_fd = fd;
    }
    // Closes now and reports what the system said; 0 on success, else the errno value.
    int close()
    {
#ifdef _WIN32
        const int result = ::_close(release());
#else
        const int result = ::close(release());
#endif
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};

// Writes every byte, going on after short writes. Returns 0, or the errno value of the
// failure (EIO when the system gave none); `written`, when given, counts the bytes that went.
inline int writeAll(int fd, std::string_view bytes, std::size_t* written = nullptr)
{
    while (!bytes.empty()) {
        const unsigned chunk = bytes.size() > (1u << 30) ? (1u << 30) : unsigned(bytes.size());
        errno = 0;
#ifdef _WIN32
        const int done = ::_write(fd, bytes.data(), chunk);
#else
        const auto done = ::write(fd, bytes.data(), chunk);
#endif
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return errno ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(done));
        if (written)
            *written += static_cast<std::size_t>(done);
    }
    return 0;
}

}  // namespace quillwright
