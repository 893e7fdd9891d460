// The serial port of a session: the suite configuration holds a port choice (port index, baud
// code) per connection kind, and the flows take the port index of the choice that belongs to
// the session's connection type.
#pragma once

#include <cstdint>
#include <optional>

#include "suite/suite_config_record.h"

namespace editor {

// The flow that asks: they differ in the types that take no port and in the types that fall
// back to the cable port.
enum class SessionFlow { Download, Upload };

// The port choice of a connection type (read as a signed byte); none in the upload flow for
// SMS (3) and internet (6), which go to remote programming.
std::optional<ConfigField> PortChoiceField(SessionFlow flow, std::uint8_t connectionType);

// The port index of that choice (0 = COM1); none where the flow takes no port.
std::optional<std::uint8_t> PortIndexFor(const SuiteConfigRecord& config, SessionFlow flow,
                                         std::uint8_t connectionType);

// A port index with bit 7 set (negative as a signed byte) ends the upload flow.
constexpr bool PortIndexEndsUpload(std::uint8_t portIndex) {
    return static_cast<std::int8_t>(portIndex) < 0;
}

}  // namespace editor
