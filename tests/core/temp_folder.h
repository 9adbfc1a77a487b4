// SPDX-License-Identifier: MIT
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "quillwright/error.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillwright {

// Lets `<< outcome.error` show the sentence in a failed assertion's message.
inline std::ostream& operator<<(std::ostream& os, const std::optional<Error>& error)
{
    return os << (error ? describe(*error) : std::string("no error"));
}

}  // namespace quillwright

namespace quillwright::test {

// What the system answers when a path runs through a plain file as if it were a folder:
// Windows reports the path as not found.
#ifdef _WIN32
inline const std::error_code kFileAsFolder = make_error_code(std::errc::no_such_file_or_directory);
#else
inline const std::error_code kFileAsFolder = make_error_code(std::errc::not_a_directory);
#endif

// The error an outcome carries, for comparing its parts.
inline Error errorOf(const std::optional<Error>& error) { return error.value_or(Error{}); }

// What failed, on which file, with which code: the parts of an error that do not depend on
// the wording.
inline void expectError(const std::optional<Error>& error, Step step,
                        const std::filesystem::path& path, std::error_code code)
{
    ASSERT_TRUE(error) << "expected an error";
    EXPECT_EQ(error->step, step) << error;
    EXPECT_EQ(error->path, path) << error;
    EXPECT_EQ(error->code, code) << error;
}

// A table row's name as GoogleTest accepts it: letters and digits, the rest as '_'.
inline std::string rowName(std::string name)
{
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Names each instance of a parameterised test by its row's `name`.
inline constexpr auto kRowName = [](const auto& info) { return rowName(info.param.name); };

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() /
                 ("quillwright-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a file's text, each without its CR LF.
inline std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

#ifndef _WIN32
// Two ordinary users, for cases that need someone other than root (who ignores permissions).
constexpr uid_t kUser = 65534;
constexpr uid_t kOtherUser = 65533;

struct ChildResult {
    int status = 0;      // as waitpid reports it
    std::string output;  // what the body returned
    bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `body` in a child process as `uid` (its group the same number, no other groups) and
// hands back what it returned. Start children with `start` and collect them with `finish` to
// run several at once.
class Child {
public:
    Child(uid_t uid, const std::function<std::string()>& body)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid < 0) {
            ::close(channel[0]);
            ::close(channel[1]);
            m_result.status = -1;
            return;
        }
        if (m_pid == 0) {
            ::close(channel[0]);
            // Already that user (an ordinary user running the suite): nothing to drop.
            if (uid != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
                std::_Exit(3);
            const std::string output = body();
            for (std::size_t done = 0; done < output.size();) {
                const auto n = ::write(channel[1], output.data() + done, output.size() - done);
                if (n <= 0)
                    std::_Exit(4);
                done += static_cast<std::size_t>(n);
            }
            std::_Exit(0);
        }
        ::close(channel[1]);
        m_channel = channel[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { finish(); }

    ChildResult finish()
    {
        if (m_channel >= 0) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(m_channel, buffer, sizeof buffer)) > 0;)
                m_result.output.append(buffer, static_cast<std::size_t>(n));
            ::close(m_channel);
            m_channel = -1;
        }
        if (m_pid > 0) {
            ::waitpid(m_pid, &m_result.status, 0);
            m_pid = -1;
        }
        return m_result;
    }

private:
    pid_t m_pid = -1;
    int m_channel = -1;
    ChildResult m_result;
};

inline ChildResult runAs(uid_t uid, const std::function<std::string()>& body)
{
    return Child(uid, body).finish();
}
#endif

}  // namespace quillwright::test
