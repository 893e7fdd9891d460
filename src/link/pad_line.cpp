/*
 * Turns one line from a packet assembler/disassembler into a verdict and a result code. The tests
 * run in a fixed order, so a line holding "ERR" always ends the request whatever else it holds.
 */
#include "link/pad_line.h"

#include <array>
#include <cctype>

#include "link/link_request.h"

namespace {

constexpr int kHighestCause = 255;

// The cause of a clear: the first number after "CLR " (after any cause text), or -1 when there
// is none or it is above 255.
int ClearCause(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && !std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
    if (i == rest.size()) return -1;
    int n = 0;
    for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
        n = n * 10 + (rest[i] - '0');
        // Stopping once the value passes 255 keeps n from overflowing on a long run of digits:
        // "CLR 300" gives 3, 30, 300 and so -1.
        if (n > kHighestCause) return -1;
    }
    return n;
}

bool Holds(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

}  // namespace

PadLineResult ClassifyPadLine(std::string_view line) {
    if (Holds(line, "ERR")) return {PadVerdict::End, LINK_LOGGER_ERROR};
    // Tested before "CLR " so that a clear confirmation moves on instead of ending the call.
    if (Holds(line, "COM") || Holds(line, "CLR CONF")) return {PadVerdict::Next, LINK_OK};
    if (const std::size_t at = line.find("CLR "); at != std::string_view::npos) {
        const int cause = ClearCause(line.substr(at + 4));
        return {PadVerdict::End, cause < 0 ? LINK_LOGGER_ERROR : LINK_LOGGER_CODE_BASE + cause};
    }
    if (Holds(line, "CLR") || Holds(line, "*")) return {PadVerdict::Next, LINK_OK};
    return {PadVerdict::Wait, LINK_OK};
}
