// SPDX-License-Identifier: MIT
#include "replace_attributes_posix.h"

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace quillwright::saving {

// Gives the temporary the owner, group and mode of the file it will replace. Ownership goes
// first: changing it may clear the set-id bits.
bool takeOverIdentity(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
        return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

namespace {

#ifdef __linux__
std::vector<std::string> attributeNames(int fd)
{
    std::vector<std::string> names;
    const auto size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0)
        return names;
    std::string list(static_cast<std::size_t>(size), '\0');
    const auto got = ::flistxattr(fd, list.data(), list.size());
    for (std::size_t start = 0; got > 0 && start < static_cast<std::size_t>(got);) {
        const std::size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool attributeValue(int fd, const std::string& name, std::string& value)
{
    const auto size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0)
        return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    return ::fgetxattr(fd, name.c_str(), value.data(), value.size()) == size;
}
#endif

}  // namespace

bool sameAttributes(int a, int b)
{
#ifdef __linux__
    std::vector<std::string> names = attributeNames(a);
    std::vector<std::string> others = attributeNames(b);
    std::sort(names.begin(), names.end());
    std::sort(others.begin(), others.end());
    if (names != others)
        return false;
    std::string value;
    std::string other;
    for (const std::string& name : names) {
        if (!attributeValue(a, name, value) || !attributeValue(b, name, other) || value != other)
            return false;
    }
#endif
    (void)a;
    (void)b;
    return true;
}

// Gives the temporary exactly the extended attributes of the file it replaces: none that the
// folder's default access list or the system added, and every one the file had (the
// download origin, file capabilities). False when the system will not.
bool takeOverAttributes(int fd, int old)
{
#ifdef __linux__
    const std::vector<std::string> keep = attributeNames(old);
    for (const std::string& name : attributeNames(fd)) {
        if (std::find(keep.begin(), keep.end(), name) == keep.end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }
    std::string value;
    for (const std::string& name : keep) {
        if (!attributeValue(old, name, value) ||
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
#endif
    (void)fd;
    (void)old;
    return true;
}

}  // namespace quillwright::saving
