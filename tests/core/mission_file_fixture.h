// SPDX-License-Identifier: MIT
// What the writer's and the saving tests share: the start-up form, a writer bound to a
// folder of the test's own, and the golden file it must give.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "quillwright/mission_file.h"
#include "temp_folder.h"

namespace quillwright::test {

namespace fs = std::filesystem;

inline const std::string kGolden =
    readBytes(fs::path(QUILLWRIGHT_TEST_DATA) / "startup_jun_12_1999.txt");

// The form as start-up leaves it, on a day whose date text is "Jun 12, 1999".
inline void startUp(MissionForm& form)
{
    form.setText("txtGenDate", "Jun 12, 1999");
    form.setText("txtGenReleaseDate", "Jun 12, 1999");
    fillListsAndDefaults(form);
}

inline bool hasLine(const std::string& bytes, const std::string& line)
{
    const auto lines = linesOf(bytes);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MissionFileTest : public ::testing::Test {
protected:
    MissionFileTest() { startUp(m_form); }

    WriteOutcome write(const fs::path& path)
    {
        return WriteMissionFile(m_form, path.string(), m_scratch);
    }

    MissionForm m_form;
    TempFolder m_folder;
    TempFolder m_scratchFolder;
    ScratchFile m_scratch{m_scratchFolder / "ya.qvx"};
    fs::path m_out = m_folder / "Mission-Info.txt";
};

}  // namespace quillwright::test
