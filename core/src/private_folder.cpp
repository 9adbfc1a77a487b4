// SPDX-License-Identifier: MIT
#include "quillwright/private_folder.h"

#include "file_handle.h"

namespace quillwright {

// A lock is the descriptor it was taken through, on either system: closing it lets go.
PrivateFolder::Lock::Lock(Lock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

PrivateFolder::Lock& PrivateFolder::Lock::operator=(Lock&& other) noexcept
{
    if (this != &other) {
        const FileHandle lettingGo(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

PrivateFolder::Lock::~Lock() { const FileHandle lettingGo(m_fd); }

}  // namespace quillwright
