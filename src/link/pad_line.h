// The service lines of a packet assembler/disassembler (PAD) on a packet network: what a line
// from the PAD means to the request that is waiting for it.
#pragma once

#include <cstdint>
#include <string_view>

enum class PadVerdict : std::uint8_t {
    Wait,  // not a service line the link knows: the line grows with the next input
    Next,  // the PAD accepted: the script moves on with LINK_OK
    End,   // the call failed: the request ends with the result
};

struct PadLineResult {
    PadVerdict verdict;
    int result;  // a LinkResult, or LINK_LOGGER_CODE_BASE + the cause of a clear
};

// Tested in this order: "ERR"; "COM" or "CLR CONF"; "CLR " followed by a cause number 0-255
// (anything else after "CLR " is an error); "CLR" or the prompt "*".
PadLineResult ClassifyPadLine(std::string_view line);
