// SPDX-License-Identifier: MIT
#include "page_tables.h"

#include <array>

namespace quillwright::window {

namespace {

using enum Kind;

// Maps a registry field kind to the kind of control a page builds for it: a text field becomes a
// one-line text box, a multi-line field a multi-line box, and a drop-down field a drop-down.
constexpr Kind kindOf(FieldKind kind)
{
    // The switch lists every kind with no default, so a compiler that checks switches can point
    // out a kind added to FieldKind without a case here.
    switch (kind) {
    case FieldKind::Text: return TextBox;
    case FieldKind::MultiLine: return MultiLineBox;
    case FieldKind::DropDown: return DropDown;
    }
    // Reached only when `kind` holds a value that matches none of the cases, for example one made
    // by a cast. Such a field falls back to a plain text box, and the function still returns on
    // every path.
    return TextBox;
}

// An input row: its name and kind come from the field registry.
constexpr ControlRow input(Field field, int left, int top, int width, int height)
{
    // The caption part is left empty because an input shows no text of its own; its caption is the
    // label row placed before it. The name and kind are read from the registry at compile time, so
    // a control row cannot disagree with its field.
    return {kindOf(field.kind()), field.name(), {}, left, top, width, height};
}

// Rows in the order the page reads: caption label, input, hint. The order of the inputs is
// also the page's Tab order.
constexpr ControlRow kGeneral[] = {
    {Label, "Label1", "Date:", 960, 600, 615, 255},
    input("txtGenDate", 1560, 600, 1935, 375),
    {Label, "Label2", "(Duh)", 3720, 600, 855, 255},
    {Label, "Label3", "Author:", 720, 1200, 735, 255},
    input("txtGenAuthor", 1560, 1200, 1935, 375),
    {Label, "Label4", "(Your Name)", 3720, 1200, 1215, 255},
    {Label, "Label5", "Contact Info:", 360, 1800, 1215, 255},
    input("txtGenContact", 1560, 1800, 1935, 375),
    {Label, "Label6", "(you@example.com)", 3720, 1800, 1695, 255},
    {Label, "Label7", "Homepage:", 480, 2400, 1095, 255},
    input("txtGenHomepage", 1560, 2400, 2775, 375),
    {Label, "Label8", "(Your homepage address, if any)", 4440, 2520, 2655, 255},
    {Label, "Label9", "Date of Release:", 240, 3000, 1335, 255},
    input("txtGenReleaseDate", 1560, 3000, 1935, 375),
    {Label, "Label10", "(Duh)", 3720, 3120, 975, 255},
    {Label, "Label11", "Description:", 600, 3720, 975, 255},
    input("txtGenDescription", 1560, 3720, 5775, 2775),
    {Label, "Label12",
     "(Several sentences to describe your mission in a nutshell. This is what will be used to "
     "describe your mission on the download page.) ",
     7560, 3720, 1695, 1575},
    {Label, "Label13", "Briefing:", 840, 6720, 855, 255},
    input("cboGenBriefing", 1560, 6720, 975, 315),
    {Label, "Label14", "Does your mission have a briefing? (Yes/No)", 2880, 6720, 3975, 255},
};

// Each Yes/No drop-down on this page has its question as a hint label at left 3840 on the same
// top. The last row holds two inputs, file size and then length, and that is also their Tab order.
constexpr ControlRow kPlaying[] = {
    {Label, "Label15", "Game:", 1320, 480, 735, 255},
    input("txtPlaGame", 2400, 480, 1935, 375),
    {Label, "Label16", "(Never changes)", 4560, 480, 1695, 255},
    {Label, "Label17", "Mission Title:", 1080, 1080, 1335, 255},
    input("txtPlaLevelName", 2400, 1080, 1935, 375),
    {Label, "Label18", "(Title)", 4560, 1080, 1335, 255},
    {Label, "Label19", "File Name:", 1200, 1680, 975, 255},
    input("txtPlaFileName", 2400, 1680, 1935, 375),
    {Label, "Label20", "(Filename.mis)", 4560, 1680, 1455, 255},
    {Label, "Label21", "Difficulty Settings:", 840, 2280, 1335, 255},
    input("cboPlaDifficulty", 2400, 2280, 1095, 315),
    {Label, "Label22", "Does your mission have different difficulty levels? (Yes/No)", 3840, 2280,
     4335, 495},
    {Label, "Label23", "Difficulty Level Info:", 600, 2760, 1455, 255},
    input("txtPlaDiffInfo", 2400, 2760, 4455, 375),
    {Label, "Label24", "Equipment Store:", 840, 3360, 1455, 255},
    input("cboPlaEquipStore", 2400, 3360, 1095, 315),
    {Label, "Label25", "Does your mission have an equipment store? (Yes/No)", 3840, 3360, 4335,
     495},
    {Label, "Label26", "Map:", 1680, 3840, 735, 255},
    input("cboPlaMap", 2400, 3840, 1095, 315),
    {Label, "Label27", "Does your mission have a map? (Yes/No)", 3840, 3840, 3495, 495},
    {Label, "Label28", "AutoMap:", 1440, 4320, 975, 255},
    input("cboPlaAutomap", 2400, 4320, 1095, 315),
    {Label, "Label29", "Does your mission have an automap? (Yes/No)", 3840, 4320, 3615, 255},
    {Label, "Label30", "New Graphics:", 1080, 4800, 1215, 255},
    input("cboPlaNewGraphics", 2400, 4800, 1095, 315),
    {Label, "Label31", "Does your mission include new graphics? (Yes/No)", 3840, 4800, 4095, 495},
    {Label, "Label32", "New Sounds:", 1200, 5280, 1215, 255},
    input("cboPlaNewSounds", 2400, 5280, 1095, 315),
    {Label, "Label33", "Does your mission include new sounds? (Yes/No)", 3840, 5280, 4215, 375},
    {Label, "Label34", "Multi-language Support:", 480, 5760, 1935, 255},
    input("cboPlaMultLanguage", 2400, 5760, 1095, 315),
    {Label, "Label35", "Does your mission offer multi- language support? (Yes/No)", 3840, 5760,
     4095, 375},
    {Label, "Label36", "Briefing File:", 1320, 6360, 1095, 255},
    input("cboPlaBriefing", 2400, 6360, 1095, 315),
    {Label, "Label37", "Does your mission include a briefing file? (Yes/No)", 3840, 6360, 4335,
     375},
    {Label, "lblPlaFileSize", "File Size:", 1440, 6840, 975, 375},
    input("txtPlaFileSize", 2400, 6840, 1215, 375),
    {Label, "lblPlaLength", "Length (in seconds):", 3840, 6840, 1455, 375},
    input("txtPlaLength", 5520, 6840, 1215, 375),
};

// The Line row has no text and marks off the construction part from the loading part. The
// instructions box sits below its caption label rather than beside it.
constexpr ControlRow kLoading[] = {
    {Label, "Label38", "* Construction *", 240, 480, 1695, 255},
    {Label, "Label39", "Base:", 1080, 1080, 975, 255},
    input("txtLoaBase", 1680, 1080, 2535, 375),
    {Label, "Label40",
     "(If you started building this mission from another mission, give the name of the old "
     "mission here)",
     4680, 1080, 3975, 615},
    {Label, "Label41", "Build Time:", 720, 1800, 1095, 375},
    input("txtLoaBuildTime", 1680, 1800, 2535, 375),
    {Label, "Label42", "(How long it took you to make it)", 4680, 1800, 2655, 375},
    {Line, "Line1", {}, 600, 2640, 8400, 15},
    {Label, "Label43", "* Loading information * ", 240, 3000, 1815, 375},
    {Label, "Label44", "Instructions on how to run this mission:", 720, 3480, 3135, 375},
    input("txtLoaInstructions", 960, 4080, 7815, 2655),
};

// The captions' tops are set one by one and do not follow their inputs. For example, "Part 2:"
// sits at 3240 while its box starts at 2640.
constexpr ControlRow kCopyright[] = {
    {Label, "Label45", "* Copyright Information * ", 480, 600, 2055, 375},
    {Label, "Label46", "Part 1:", 1080, 1440, 975, 375},
    input("txtCopPart1", 1920, 1320, 6015, 405),
    {Label, "Label47", "Part 2:", 1080, 3240, 735, 375},
    input("txtCopPart2", 1920, 2640, 6015, 1575),
    {Label, "Label48", "Part 3:", 1080, 5280, 735, 375},
    input("txtCopPart3", 1920, 5160, 6015, 615),
    {Label, "Label49", "(This line needs to be included with your document)", 4080, 5880, 4095,
     375},
};

// Among the shown tables, only this page has Button, CentredLabel, Preview and AddressLabel rows.
// The preview row has no caption text, like an input, although it is not a registry field.
constexpr ControlRow kCreate[] = {
    {Label, "Label50", "Path and Name of the Mission File to be Built:", 480, 480, 3615, 375},
    input("txtCreOutputFile", 720, 840, 4575, 375),
    {Button, "cmdCreateFile", "&Create File", 5880, 720, 1335, 615},
    {Button, "cmdExit", "E&xit", 7560, 720, 1335, 615},
    {Label, "Label51", "(Ex: C:\\Games\\Gloamreach\\MyLevel.Txt)", 1320, 1320, 3495, 375},
    {CentredLabel, "Label52", "What the file looks like:  (click create file to view)", 2280, 1800,
     4575, 255},
    {Preview, "rtfOutputFile", {}, 360, 2040, 8895, 4575},
    {Label, "Label53",
     "For more info, or on specific details on how to submit your level or download other "
     "levels, please visit :",
     1080, 6840, 3855, 615},
    {AddressLabel, "Label54", "https://example.com/gloamreach/missions", 4920, 6960, 3975, 375},
};

// Each entry gives a page's long name, its frame's name and caption, and its row table. The order
// of the array is the order in which pageTables() hands the pages out.
constexpr std::array<PageTable, 5> kPages = {{
    {"General Information", "fraGeneral", "General Info:", kGeneral},
    {"Playing Information", "fraPlaying", "Playing Info:", kPlaying},
    {"Loading Information", "fraLoading", "Loading Info:", kLoading},
    {"Copyright Information", "fraCopyright", "Copyright Info:", kCopyright},
    {"Create Mission File", "FraCreate", "Create Mission File:", kCreate},
}};

// Each control of the registry is placed exactly once.
consteval bool placesEveryFieldOnce()
{
    // Only names in the registry are checked. Rows whose names are not registered, such as labels,
    // buttons, the line and the preview, are not counted against anything.
    for (const FieldInfo& field : kFieldTable) {
        int seen = 0;
        // Every row on every page is searched, so a field placed on two different pages is caught
        // just as one listed twice on a single page.
        for (const PageTable& page : kPages) {
            for (const ControlRow& row : page.rows)
                seen += row.name == field.name ? 1 : 0;
        }
        // A count of zero means a registered field has no control on any page. A count of two or
        // more means the field is placed more than once. Either case makes the check false.
        if (seen != 1)
            return false;
    }
    // True only after every field in the registry has been found exactly once.
    return true;
}
// The check is consteval, so it runs while compiling: an edit to a table that drops or repeats a
// field stops the build.
static_assert(placesEveryFieldOnce());

}  // namespace

// Returns a view over the five pages in the order kPages lists them. kPages has static storage, so
// the span stays valid for the whole run of the program.
std::span<const PageTable> pageTables() { return kPages; }

}  // namespace quillwright::window
