/*
 * Gives SuiteConfigRecord its group lookup by tag and its little-endian reads and writes of
 * fields, all on the one byte array. Texts are stored with their NUL inside fixed fields.
 */
#include "suite/suite_config_record.h"

#include <cstring>

#include "platform/le_bytes.h"

namespace {

// A linear search; tags are checked unique at compile time, so the first match is the only one.
const ConfigGroup* FindGroup(int tag) {
    for (const ConfigGroup& g : kConfigGroups)
        if (g.tag == tag) return &g;
    return nullptr;
}

}  // namespace

std::span<std::uint8_t> SuiteConfigRecord::Group(int tag) {
    const ConfigGroup* g = FindGroup(tag);
    // An unknown tag gives an empty span; kExportRowsGroup finds the export block.
    return g ? std::span(bytes).subspan(g->offset, g->capacity) : std::span<std::uint8_t>{};
}

std::span<const std::uint8_t> SuiteConfigRecord::Group(int tag) const {
    const ConfigGroup* g = FindGroup(tag);
    return g ? std::span(bytes).subspan(g->offset, g->capacity) : std::span<const std::uint8_t>{};
}

std::int16_t SuiteConfigRecord::I16(ConfigField f) const {
    return vt::le::I16(bytes, f.offset);
}
std::int32_t SuiteConfigRecord::I32(ConfigField f) const {
    return vt::le::I32(bytes, f.offset);
}
float SuiteConfigRecord::F32(ConfigField f) const {
    return vt::le::F32(bytes, f.offset);
}
void SuiteConfigRecord::SetI16(ConfigField f, std::int16_t v) {
    vt::le::PutI16(bytes, f.offset, v);
}
void SuiteConfigRecord::SetI32(ConfigField f, std::int32_t v) {
    vt::le::PutI32(bytes, f.offset, v);
}
void SuiteConfigRecord::SetF32(ConfigField f, float v) {
    vt::le::PutF32(bytes, f.offset, v);
}

std::string_view SuiteConfigRecord::Text(ConfigField f) const {
    return vt::le::Text(bytes, f.offset, f.size);
}

bool SuiteConfigRecord::SetText(ConfigField f, std::string_view text) {
    // The NUL must fit too: a 258-byte field takes at most 257 characters, and nothing is written
    // when the text does not fit.
    if (text.size() + 1 > f.size) return false;
    std::memcpy(bytes.data() + f.offset, text.data(), text.size());
    bytes[f.offset + text.size()] = 0;
    return true;
}
