// SPDX-License-Identifier: MIT
#include "quillwright/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace quillwright {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string describe(const fs::path& path, std::error_code ec)
{
    return "Could not write \"" + utf8(path) + "\": " + ec.message() + ".";
}

std::error_code lastError() { return {errno ? errno : EIO, std::generic_category()}; }

fs::path resolveLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        fs::path next = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Opens a new file beside `target` that did not exist before ("x": never reuse a name).
std::FILE* createTemporary(const fs::path& target, fs::path& temporary, std::error_code& ec)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string name = ".";
        name.append(utf8(target.filename())).append(".").append(suffix).append(".tmp");
        temporary = target.parent_path() / pathFromUtf8(name);
        errno = 0;
        if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx"))
            return file;
        ec = lastError();
        if (ec != std::errc::file_exists)
            return nullptr;
    }
    return nullptr;
}

bool writeAll(std::FILE* file, std::string_view bytes)
{
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace

fs::path pathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string replaceFileContents(const fs::path& path, std::string_view bytes)
{
    const fs::path target = resolveLinks(path);
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_directory(old))
        return describe(path, std::make_error_code(std::errc::is_a_directory));
    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A file nobody may write stays as it is, as it would for a plain overwrite.
    if (fs::is_regular_file(old) && (old.permissions() & kAnyWrite) == fs::perms::none)
        return describe(path, std::make_error_code(std::errc::permission_denied));

    fs::path temporary;
    std::FILE* file = createTemporary(target, temporary, ec);
    if (!file)
        return describe(path, ec);
    errno = 0;
    if (!writeAll(file, bytes)) {
        const std::error_code writeError = lastError();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return describe(path, writeError);
    }
    if (fs::exists(old))
        fs::permissions(temporary, old.permissions(), fs::perm_options::replace, ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return describe(path, ec);
    }
    return {};
}

}  // namespace quillwright
