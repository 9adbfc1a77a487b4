// SPDX-License-Identifier: MIT
// What a temporary takes over from the file it is to replace, so that the rename changes the
// file's text and nothing else about it.
#pragma once

#include <sys/stat.h>

namespace quillwright::saving {

// Gives the temporary `fd` the owner, group and mode of `old`; false when the system will not.
bool takeOverIdentity(int fd, const struct stat& old);

// Gives the temporary `fd` exactly the extended attributes of the file open as `old`; false
// when the system will not.
bool takeOverAttributes(int fd, int old);

// The two files carry the same extended attributes with the same values (always where the
// system keeps none this code reads).
bool sameAttributes(int a, int b);

}  // namespace quillwright::saving
