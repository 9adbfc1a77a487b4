// SPDX-License-Identifier: MIT
#include "quillwright/mission_file.h"

#include <algorithm>
#include <system_error>

#include "quillwright/cp1252.h"
#include "quillwright/file_replace.h"

namespace quillwright {

namespace {

constexpr std::string_view kDescriptionLabel = "Description             : ";
constexpr std::string_view kBriefingLabel = "Briefing                : ";
constexpr std::string_view kContinuation = "                          ";
constexpr std::string_view kClosingLine = "      (This text file was created with the Quillwright)";

void fill(MissionForm& form, std::initializer_list<std::string_view> controls)
{
    for (std::string_view name : controls) {
        if (form.text(name).empty())
            form.setText(name, std::string(kNotEntered));
    }
}

void sectionTitle(MissionText& out, std::string_view title)
{
    out.line();
    out.line(title);
    out.line();
}

}  // namespace

void MissionText::line(std::string_view cp1252)
{
    m_bytes.append(cp1252);
    m_bytes.append("\r\n");
}

std::string MissionText::value(const MissionForm& form, std::string_view control)
{
    Cp1252Text encoded = toCp1252(form.text(control));
    if (encoded.replaced > 0 &&
        std::find(m_unencodable.begin(), m_unencodable.end(), control) == m_unencodable.end())
        m_unencodable.emplace_back(control);
    return std::move(encoded.bytes);
}

void MissionText::fieldLine(std::string_view label, const MissionForm& form,
                            std::string_view control)
{
    m_bytes.append(label);
    line(value(form, control));
}

void MissionText::wrappedParagraph(const MissionForm& form, std::string_view control,
                                   FlushTest test, std::string_view prefix)
{
    WriteWrappedParagraph(value(form, control), test, prefix, m_bytes, m_scratch);
}

void PlaceDivide(MissionText& out) { out.line(std::string(83, '=')); }

void PrintGeneralInfo(MissionForm& form, MissionText& out)
{
    PlaceDivide(out);
    out.append(" ");
    out.line(out.value(form, "txtGenDate"));
    PlaceDivide(out);
    out.line();
    fill(form, {"txtGenAuthor", "txtGenContact", "txtGenHomepage", "txtGenReleaseDate",
                "txtGenDescription"});
    out.fieldLine("Author                  : ", form, "txtGenAuthor");
    out.fieldLine("Contact Info            : ", form, "txtGenContact");
    out.fieldLine("Homepage                : ", form, "txtGenHomepage");
    out.fieldLine("Date of Release         : ", form, "txtGenReleaseDate");
    out.line();
    // The paragraph's first line continues the label's line; the prefix lines up the rest.
    out.append(kDescriptionLabel);
    out.wrappedParagraph(form, "txtGenDescription", FlushTest::LongerThan50, kContinuation);
    out.line();
    out.fieldLine(kBriefingLabel, form, "cboGenBriefing");
    out.line();
}

void PrintPlayingInfo(MissionForm& form, MissionText& out)
{
    PlaceDivide(out);
    fill(form, {"txtPlaLevelName", "txtPlaFileName"});
    sectionTitle(out, "* Playing Information *");
    out.fieldLine("Game                    : ", form, "txtPlaGame");
    out.fieldLine("Mission Title           : ", form, "txtPlaLevelName");
    out.fieldLine("File Name               : ", form, "txtPlaFileName");
    out.fieldLine("Difficulty Settings     : ", form, "cboPlaDifficulty");
    out.fieldLine("Equipment Store         : ", form, "cboPlaEquipStore");
    out.fieldLine("Map                     : ", form, "cboPlaMap");
    out.fieldLine("Auto Map                : ", form, "cboPlaAutomap");
    out.fieldLine("New Graphics            : ", form, "cboPlaNewGraphics");
    out.fieldLine("New Sounds              : ", form, "cboPlaNewSounds");
    out.fieldLine("Multi-Language Support  : ", form, "cboPlaMultLanguage");
    out.line();
    out.fieldLine(kBriefingLabel, form, "cboPlaBriefing");
    for (std::string_view name : {"txtPlaLength", "txtPlaFileSize"}) {
        if (!form.enabled(name))
            form.setText(name, std::string(kNotApplicable));
    }
    out.fieldLine("     Length             : ", form, "txtPlaLength");
    out.fieldLine("     Size               : ", form, "txtPlaFileSize");
    out.line();
    // Written whether or not the box is enabled: its flag only governs editing.
    out.fieldLine("Difficulty Level Info   : ", form, "txtPlaDiffInfo");
    out.line();
    fill(form, {"txtLoaBase", "txtLoaBuildTime"});
    out.line("* Construction *");
    out.line();
    out.fieldLine("Base                    : ", form, "txtLoaBase");
    out.fieldLine("Build Time              : ", form, "txtLoaBuildTime");
    out.line();
    PlaceDivide(out);
}

void PrintLoadingInfo(MissionForm& form, MissionText& out)
{
    sectionTitle(out, "* Loading Information *");
    out.wrappedParagraph(form, "txtLoaInstructions", FlushTest::AtLeast74, {});
    out.line();
    PlaceDivide(out);
}

void PrintCopyrightInfo(MissionForm& form, MissionText& out)
{
    sectionTitle(out, "* Copyright Information *");
    out.line(out.value(form, "txtCopPart1"));
    out.line();
    out.wrappedParagraph(form, "txtCopPart2", FlushTest::AtLeast74, {});
    out.line();
    // Part 3 carries its own CR LF pairs; with the default's final one, an empty line follows.
    out.line(out.value(form, "txtCopPart3"));
    out.line(kClosingLine);
}

WriteOutcome WriteMissionFile(MissionForm& form, std::string_view path, const ScratchFile& scratch)
{
    MissionText text(scratch);
    WriteOutcome outcome;
    try {
        PrintGeneralInfo(form, text);
        PrintPlayingInfo(form, text);
        PrintLoadingInfo(form, text);
        PrintCopyrightInfo(form, text);
    } catch (const std::system_error& e) {
        outcome.error = e.what();
        return outcome;
    }
    for (const ControlState& control : form.controls()) {
        const auto& lossy = text.unencodable();
        if (std::find(lossy.begin(), lossy.end(), control.name) != lossy.end())
            outcome.unencodable.push_back(control.name);
    }
    outcome.error = replaceFileContents(pathFromUtf8(path), text.bytes());
    return outcome;
}

}  // namespace quillwright
