// A dialogue that is a fixed exchange of texts: send a line, wait for the expected answer,
// try again a few times, go on to the next line. The link runs one node a request and decides
// on the tick whether the node runs again or the next one follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LinkCommand {
    std::string send;
    std::optional<std::string> expect;  // none: no reply awaited
    std::int32_t triesLeft = 1;
    std::int32_t timeoutSeconds = 3;
};

using LinkCommandList = std::vector<LinkCommand>;

// The alphanumeric paging dialogue: wake the service (CR until "ID="), log on ("PG1"), then
// one block with the pager id and the message and its checksum, answered by ACK. Empty when
// the pager id holds a character that is not a dial character or is empty, or the message
// holds a control character (neither may change the frame).
LinkCommandList BuildPagerCommandList(std::string_view pagerId, const char* message);

// The block checksum of the paging protocol: the sum of the characters from STX through ETX,
// 12 bits, as three characters '0' + each nibble.
std::string PagerChecksum(std::string_view block);

// Receive state of a running list: the nodes (a copy, so the caller's list may go) and the
// node that runs, and the expected text being collected.
struct CommandListState {
    LinkCommandList nodes;
    std::size_t current = 0;
    bool running = false;
    std::string collected;  // at most kTextBufferSize - 1 characters
    bool collecting = false;

    const LinkCommand* Current() const {
        return running && current < nodes.size() ? &nodes[current] : nullptr;
    }
};
