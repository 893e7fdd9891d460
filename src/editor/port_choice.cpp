#include "editor/port_choice.h"

namespace editor {

namespace {

struct PortRow {
    std::int8_t connectionType;
    ConfigField choice;
};
// The connection types with a port of their own; every other type uses the cable port.
constexpr PortRow kOwnPorts[] = {
    {0, SuiteConfigRecord::portChoiceB},
    {2, SuiteConfigRecord::portChoiceC},
    {4, SuiteConfigRecord::portChoiceG},
    {5, SuiteConfigRecord::portChoiceI},
};
constexpr ConfigField kCablePort = SuiteConfigRecord::portChoiceA;
// Types that the upload flow hands to remote programming.
constexpr std::int8_t kRemoteTypes[] = {3, 6};

}  // namespace

std::optional<ConfigField> PortChoiceField(SessionFlow flow, std::uint8_t connectionType) {
    const auto type = static_cast<std::int8_t>(connectionType);
    if (flow == SessionFlow::Upload)
        for (std::int8_t remote : kRemoteTypes)
            if (type == remote) return std::nullopt;
    for (const PortRow& row : kOwnPorts)
        if (row.connectionType == type) return row.choice;
    return kCablePort;
}

std::optional<std::uint8_t> PortIndexFor(const SuiteConfigRecord& config, SessionFlow flow,
                                         std::uint8_t connectionType) {
    const std::optional<ConfigField> field = PortChoiceField(flow, connectionType);
    if (!field) return std::nullopt;
    return config.U8(*field);
}

}  // namespace editor
