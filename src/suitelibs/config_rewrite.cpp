#include "suitelibs/config_rewrite.h"

#include <algorithm>
#include <vector>

#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"

namespace {

// The group (tag) that holds a field. The export block, filled by many tags, is never edited.
const ConfigGroup* GroupOf(ConfigField field) {
    for (const ConfigGroup& g : kConfigGroups)
        if (g.tag != kExportRowsGroup && field.offset >= g.offset &&
            field.offset + field.size <= g.offset + g.capacity)
            return &g;
    return nullptr;
}

}  // namespace

CConfigRewrite::CConfigRewrite(const SuiteConfigRecord& current, std::string path)
    : image_(std::make_unique<SuiteConfigRecord>(current)), path_(std::move(path)) {}

CConfigRewrite::~CConfigRewrite() = default;

void CConfigRewrite::Touch(ConfigField field) {
    const ConfigGroup* g = GroupOf(field);
    if (g == nullptr || !touched_.insert(g->tag).second) return;
    // The file's record fills the group from its start; a shorter one leaves the program's
    // values behind it, as a read of the file does.
    std::vector<std::uint8_t> stored(g->capacity);
    CRecordFile file;
    const std::int32_t got =
        file.ReadRecord(path_.c_str(), SuiteConfigRecord::kRecordKind, static_cast<std::uint8_t>(g->tag),
                        stored.data(), 1, static_cast<std::int32_t>(g->capacity), 1);
    std::copy_n(stored.begin(), std::clamp<std::int32_t>(got, 0, static_cast<std::int32_t>(g->capacity)),
                image_->bytes.begin() + static_cast<std::ptrdiff_t>(g->offset));
    // A file that could not be read at all (another program held it through every try, it was
    // refused, a hard error) leaves the file's group unknown: the program's record is never
    // written over it. A missing file is made from the program's record, as before.
    const int cause = file.LastCause();
    if (got <= 0 && cause != kCauseNone && cause != kCauseFileNotFound && readCause_ == kCauseNone)
        readCause_ = cause;
}

void CConfigRewrite::SetU8(ConfigField field, std::uint8_t value) {
    Touch(field);
    image_->SetU8(field, value);
}

void CConfigRewrite::SetI32(ConfigField field, std::int32_t value) {
    Touch(field);
    image_->SetI32(field, value);
}

bool CConfigRewrite::SetText(ConfigField field, std::string_view text) {
    if (text.size() + 1 > field.size) return false;
    Touch(field);
    return image_->SetText(field, text);
}

bool CConfigRewrite::Write() {
    lastCause_ = kCauseNone;
    if (touched_.empty()) return true;
    if (readCause_ != kCauseNone) {
        lastCause_ = readCause_;
        return false;
    }
    std::vector<RecordRequest> nodes;
    nodes.reserve(touched_.size());
    for (int tag : touched_) {
        std::span<std::uint8_t> data = image_->Group(tag);
        RecordRequest node;
        node.type = SuiteConfigRecord::kRecordKind;
        node.tag = static_cast<std::uint8_t>(tag);
        node.data = data.data();
        node.elementSize = 1;
        node.elementCount = static_cast<std::int32_t>(data.size());
        nodes.push_back(node);
    }
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    CRecordFile file;
    const bool written = file.WriteRecordList(path_.c_str(), nodes.data(), 1) == 1;
    lastCause_ = file.LastCause();
    return written;
}
