// SPDX-License-Identifier: MIT
#include "quillwright/mission_file.h"

#include <algorithm>

#include "quillwright/cp1252.h"
#include "quillwright/file_layout.h"
#include "quillwright/file_replace.h"
#include "quillwright/paths.h"
#include "quillwright/start_texts.h"

namespace quillwright {

namespace {

// Only empty boxes are touched, so a box holding just a space keeps it; each filled box is then
// written as kNotEntered rather than as a bare label.
void fill(MissionForm& form, std::initializer_list<Field> controls)
{
    for (Field name : controls) {
        if (form.text(name).empty())
            form.setText(name, std::string(kNotEntered));
    }
}

// A title gets an empty line above and below; callers place the divider themselves where one is
// wanted.
void sectionTitle(MissionText& out, std::string_view title)
{
    out.line();
    out.line(title);
    out.line();
}

}  // namespace

// The bytes must already be CP1252, since they are appended unconverted; each call ends its line
// with CR LF, and a call with no text gives an empty line.
void MissionText::line(std::string_view cp1252)
{
    m_bytes.append(cp1252);
    m_bytes.append("\r\n");
}

// Any character CP1252 cannot hold is replaced during conversion; the control's name is then
// recorded once, however many times its value is written, so each lossy control is reported a
// single time.
std::string MissionText::value(const MissionForm& form, Field control)
{
    Cp1252Text encoded = toCp1252(form.text(control));
    if (encoded.replaced > 0 && std::find(m_unencodable.begin(), m_unencodable.end(),
                                          control.name()) == m_unencodable.end())
        m_unencodable.emplace_back(control.name());
    return std::move(encoded.bytes);
}

// The label goes in as it stands and only the value passes through the conversion, so a label is
// never reported as lossy.
void MissionText::fieldLine(const MissionForm& form, Field control)
{
    m_bytes.append(control.label());
    line(value(form, control));
}

// The converted text is wrapped straight into the output, with the object's scratch member as
// working space; the FlushTest and the prefix for later lines come from the caller.
void MissionText::wrappedParagraph(const MissionForm& form, Field control, FlushTest test,
                                   std::string_view prefix)
{
    WriteWrappedParagraph(value(form, control), test, prefix, m_bytes, m_scratch);
}

void PlaceDivide(MissionText& out) { out.line(layout::kDivider); }

// The date sits alone between two dividers, after a single space; the five boxes that follow are
// given a placeholder first, while the date and the briefing choice are written as they stand.
void PrintGeneralInfo(MissionForm& form, MissionText& out)
{
    PlaceDivide(out);
    out.append(" ");
    out.line(out.value(form, "txtGenDate"));
    PlaceDivide(out);
    out.line();
    // fill changes the form itself through setText, so the placeholder stays visible in these
    // boxes after saving, and listeners hear of each change.
    fill(form, {"txtGenAuthor", "txtGenContact", "txtGenHomepage", "txtGenReleaseDate",
                "txtGenDescription"});
    out.fieldLine(form, "txtGenAuthor");
    out.fieldLine(form, "txtGenContact");
    out.fieldLine(form, "txtGenHomepage");
    out.fieldLine(form, "txtGenReleaseDate");
    out.line();
    // The paragraph's first line continues the label's line; the prefix lines up the rest.
    out.append(Field("txtGenDescription").label());
    out.wrappedParagraph(form, "txtGenDescription", FlushTest::Description, layout::kContinuation);
    out.line();
    out.fieldLine(form, "cboGenBriefing");
    out.line();
}

void PrintPlayingInfo(MissionForm& form, MissionText& out)
{
    PlaceDivide(out);
    fill(form, {"txtPlaLevelName", "txtPlaFileName"});
    sectionTitle(out, layout::kPlayingTitle);
    out.fieldLine(form, "txtPlaGame");
    out.fieldLine(form, "txtPlaLevelName");
    out.fieldLine(form, "txtPlaFileName");
    out.fieldLine(form, "cboPlaDifficulty");
    out.fieldLine(form, "cboPlaEquipStore");
    out.fieldLine(form, "cboPlaMap");
    out.fieldLine(form, "cboPlaAutomap");
    out.fieldLine(form, "cboPlaNewGraphics");
    out.fieldLine(form, "cboPlaNewSounds");
    out.fieldLine(form, "cboPlaMultLanguage");
    out.line();
    out.fieldLine(form, "cboPlaBriefing");
    // Disabled length and size boxes are set to kNotApplicable in the form itself before writing;
    // applyMissionFile relies on this text when it reads a file back.
    for (Field name : {Field("txtPlaLength"), Field("txtPlaFileSize")}) {
        if (!form.enabled(name))
            form.setText(name, std::string(kNotApplicable));
    }
    out.fieldLine(form, "txtPlaLength");
    out.fieldLine(form, "txtPlaFileSize");
    out.line();
    // Written whether or not the box is enabled: its flag only governs editing.
    out.fieldLine(form, "txtPlaDiffInfo");
    out.line();
    fill(form, {"txtLoaBase", "txtLoaBuildTime"});
    out.line(layout::kConstructionTitle);
    out.line();
    out.fieldLine(form, "txtLoaBase");
    out.fieldLine(form, "txtLoaBuildTime");
    out.line();
    PlaceDivide(out);
}

void PrintLoadingInfo(MissionForm& form, MissionText& out)
{
    sectionTitle(out, layout::kLoadingTitle);
    out.wrappedParagraph(form, "txtLoaInstructions", FlushTest::Paragraph, {});
    out.line();
    PlaceDivide(out);
}

void PrintCopyrightInfo(MissionForm& form, MissionText& out)
{
    sectionTitle(out, layout::kCopyrightTitle);
    out.line(out.value(form, "txtCopPart1"));
    out.line();
    out.wrappedParagraph(form, "txtCopPart2", FlushTest::Paragraph, {});
    out.line();
    // Part 3 carries its own CR LF pairs; with the default's final one, an empty line follows.
    out.line(out.value(form, "txtCopPart3"));
    out.line(layout::kClosingLine);
}

// A Failure thrown while any section is written leaves an error in the outcome and an empty
// result, so WriteMissionFile writes nothing.
std::string buildMissionFile(MissionForm& form, const ScratchFile& scratch, WriteOutcome& outcome)
{
    MissionText text(scratch);
    try {
        PrintGeneralInfo(form, text);
        PrintPlayingInfo(form, text);
        PrintLoadingInfo(form, text);
        PrintCopyrightInfo(form, text);
    } catch (const Failure& failure) {
        outcome.error = failure.error();
        return {};
    }
    // Walking the form's controls puts lossy names in the form's order, not in the order the
    // sections met them.
    for (const ControlState& control : form.controls()) {
        const auto& lossy = text.unencodable();
        if (std::find(lossy.begin(), lossy.end(), control.name) != lossy.end())
            outcome.unencodable.push_back(control.name);
    }
    return text.bytes();
}

// The file is replaced only when building succeeded; replaceFileContents also fills in the
// identity of the written file.
WriteOutcome WriteMissionFile(MissionForm& form, std::string_view path, const ScratchFile& scratch,
                              const FileCheck& check)
{
    WriteOutcome outcome;
    const std::string bytes = buildMissionFile(form, scratch, outcome);
    if (outcome.ok())
        outcome.error = replaceFileContents(pathFromUtf8(path), bytes, check, &outcome.written);
    return outcome;
}

}  // namespace quillwright
