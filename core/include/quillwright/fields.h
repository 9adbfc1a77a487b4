// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillwright {

enum class FieldKind { Text, MultiLine, DropDown };

struct FieldInfo {
    std::string_view name;
    FieldKind kind;
    // The padded label in front of the value in the file; empty where the value has no label.
    std::string_view label;
};

// The wizard's 28 input controls in page order: the one place their names, kinds and file
// labels are written down. The form, the writer, the reader and the page tables all use it.
inline constexpr std::array<FieldInfo, 28> kFieldTable = {{
    {"txtGenDate", FieldKind::Text, {}},
    {"txtGenAuthor", FieldKind::Text, "Author                  : "},
    {"txtGenContact", FieldKind::Text, "Contact Info            : "},
    {"txtGenHomepage", FieldKind::Text, "Homepage                : "},
    {"txtGenReleaseDate", FieldKind::Text, "Date of Release         : "},
    {"txtGenDescription", FieldKind::MultiLine, "Description             : "},
    {"cboGenBriefing", FieldKind::DropDown, "Briefing                : "},
    {"txtPlaGame", FieldKind::Text, "Game                    : "},
    {"txtPlaLevelName", FieldKind::Text, "Mission Title           : "},
    {"txtPlaFileName", FieldKind::Text, "File Name               : "},
    {"cboPlaDifficulty", FieldKind::DropDown, "Difficulty Settings     : "},
    {"txtPlaDiffInfo", FieldKind::Text, "Difficulty Level Info   : "},
    {"cboPlaEquipStore", FieldKind::DropDown, "Equipment Store         : "},
    {"cboPlaMap", FieldKind::DropDown, "Map                     : "},
    {"cboPlaAutomap", FieldKind::DropDown, "Auto Map                : "},
    {"cboPlaNewGraphics", FieldKind::DropDown, "New Graphics            : "},
    {"cboPlaNewSounds", FieldKind::DropDown, "New Sounds              : "},
    {"cboPlaMultLanguage", FieldKind::DropDown, "Multi-Language Support  : "},
    {"cboPlaBriefing", FieldKind::DropDown, "Briefing                : "},
    {"txtPlaFileSize", FieldKind::Text, "     Size               : "},
    {"txtPlaLength", FieldKind::Text, "     Length             : "},
    {"txtLoaBase", FieldKind::Text, "Base                    : "},
    {"txtLoaBuildTime", FieldKind::Text, "Build Time              : "},
    {"txtLoaInstructions", FieldKind::MultiLine, {}},
    {"txtCopPart1", FieldKind::Text, {}},
    {"txtCopPart2", FieldKind::MultiLine, {}},
    {"txtCopPart3", FieldKind::MultiLine, {}},
    {"txtCreOutputFile", FieldKind::Text, {}},
}};

inline constexpr std::size_t kFieldCount = kFieldTable.size();
inline constexpr std::size_t kLabelWidth = 26;

// One input control. A name written in the source is checked against the table when it is
// compiled, so a misspelt name does not build; a name learnt at run time (a widget's object
// name) is looked up then and throws std::out_of_range when unknown.
class Field {
public:
    consteval Field(const char* name) : m_index(indexOf(name)) {}

    template <std::same_as<std::string_view> Name>
    Field(Name name) : m_index(lookUp(name))
    {}

    static constexpr Field at(std::size_t index) { return Field(static_cast<std::uint8_t>(index)); }
    static constexpr std::optional<Field> find(std::string_view name)
    {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (kFieldTable[i].name == name)
                return at(i);
        }
        return std::nullopt;
    }

    constexpr std::size_t index() const { return m_index; }
    constexpr std::string_view name() const { return kFieldTable[m_index].name; }
    constexpr FieldKind kind() const { return kFieldTable[m_index].kind; }
    constexpr std::string_view label() const { return kFieldTable[m_index].label; }

    friend constexpr bool operator==(Field, Field) = default;

private:
    explicit constexpr Field(std::uint8_t index) : m_index(index) {}

    static consteval std::uint8_t indexOf(std::string_view name)
    {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (kFieldTable[i].name == name)
                return static_cast<std::uint8_t>(i);
        }
        // Reached only for a name outside the table, which makes the call ill-formed.
        throw std::invalid_argument("no control of that name");
    }

    static std::uint8_t lookUp(std::string_view name)
    {
        if (const std::optional<Field> field = find(name))
            return field->m_index;
        throw std::out_of_range("no control named " + std::string(name));
    }

    std::uint8_t m_index;
};

consteval bool labelsAreAllOneWidth()
{
    for (const FieldInfo& info : kFieldTable) {
        if (!info.label.empty() && info.label.size() != kLabelWidth)
            return false;
    }
    return true;
}
static_assert(labelsAreAllOneWidth(), "every file label is padded to the same width");

}  // namespace quillwright
