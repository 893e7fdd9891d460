// Command lists: one node a request, its text sent and its expected answer awaited; the tick
// runs the node again after a time-out while it has tries left, or the next node after success.
#include <algorithm>
#include <string_view>

#include "link/logger_link.h"

using namespace link_bytes;

namespace {

// Pause taken before every node is sent, retries included.
constexpr int kNodePauseMs = 750;

// Characters of an answer that the expected text may hold; others are left out.
bool KeptInAnswer(std::uint8_t b) {
    // Bytes kept besides the range 0x20 to 0x7F; any other byte still advances the bar but never
    // enters the collected answer.
    static constexpr std::uint8_t kControls[] = {0x02, 0x03, 0x04, 0x06, 0x0D, 0x15, 0x1B, 0x1E};
    return (b >= 0x20 && b <= 0x7F) ||
           std::find(std::begin(kControls), std::end(kControls), b) != std::end(kControls);
}

}  // namespace

// Returns -1 and leaves the list stopped when it is empty; otherwise starts the first node and
// returns 0.
int CLoggerLink::RunCommandList(const LinkCommandList& list) {
    list_ = CommandListState{};
    list_.nodes = list;
    list_.running = !list_.nodes.empty();
    if (!list_.running) return -1;
    RunCommandNode();
    return 0;
}

void CLoggerLink::RunCommandNode() {
    LinkCommand& node = list_.nodes[list_.current];
    // Tries are used up before the send, so a node given one try runs once and ContinueCommandList
    // will not repeat it.
    --node.triesLeft;
    progressActive_ = true;
    BeginBar(static_cast<int>(node.send.size() + (node.expect ? node.expect->size() : 0)));
    zeroWrites_ = 0;
    SleeperRef().SleepMillis(kNodePauseMs);
    // For example, 10 seconds at a 250 ms tick gives 10 * 4 = 40 ticks.
    timeoutTicks_ = node.timeoutSeconds * (1000 / tickMs_);
    ticksSinceProgress_ = 0;
    retries_ = 0;
    ResetReceiveParser();
    DrainInput();
    result_ = LINK_OK;
    hex_.ClearRecords();
    ResetAckChars();
    port_->ClearErrors();
    CloseCaptureFiles();
    ResetScript();
    pending_.clear();
    pendingPos_ = 0;
    list_.collected.clear();
    list_.collecting = false;
    script_[0] = STATE_SEND_LIST_COMMAND;
    if (node.expect) script_[1] = STATE_EXPECT_TEXT;
    // A list cannot be cancelled: the far end does not take the cancel characters.
    ackMode_ = ackModeB_ = 0;
    SetCommand(reinterpret_cast<const std::uint8_t*>(node.send.data()), static_cast<int>(node.send.size()));
    modem_.Forget();
    sessionClosed_ = false;
    index_ = 0;
    state_ = STATE_SEND_LIST_COMMAND;
    host_.ResumeTicks();
    SendCommandBytes();
}

bool CLoggerLink::ContinueCommandList() {
    const LinkCommand* node = list_.Current();
    if (!node) return false;
    // A time-out or missing modem answer repeats the same node while it has tries left; current
    // does not move.
    if ((result_ == LINK_TIMEOUT || result_ == LINK_NO_MODEM_RESPONSE) && node->triesLeft > 0) {
        RunCommandNode();
        return true;
    }
    // Only success moves on, and only while a later node exists; any other result, or the last
    // node, stops the list.
    if (result_ == LINK_OK && list_.current + 1 < list_.nodes.size()) {
        ++list_.current;
        RunCommandNode();
        return true;
    }
    list_.running = false;
    return false;
}

void CLoggerLink::ExpectText() {
    const LinkCommand* node = list_.Current();
    if (!node || !node->expect || node->expect->empty()) {
        NextState();
        return;
    }
    const std::string& expect = *node->expect;
    port_->ClearErrors();
    std::uint8_t buf[kReadChunkMax];
    bool found = false;
    int n;
    const std::int64_t since = ReadStart();
    while (!found && KeepReading(since) && (n = ReadBytes(buf, kReadChunkMax, false, false)) > 0) {
        for (int i = 0; i < n && !found; ++i) {
            const std::uint8_t b = buf[i];
            // Collection starts at the first byte equal to the expected text's first character;
            // earlier bytes are skipped.
            if (!list_.collecting && b == static_cast<std::uint8_t>(expect[0])) list_.collecting = true;
            // The collected text is capped at kTextBufferSize - 1 characters, so an answer
            // arriving after the cap is never found.
            if (!list_.collecting || list_.collected.size() >= static_cast<std::size_t>(kTextBufferSize - 1))
                continue;
            StepBar(LINK_COLOUR_RECEIVED);
            if (!KeptInAnswer(b)) continue;
            list_.collected += static_cast<char>(b);
            found = list_.collected.find(expect) != std::string::npos;
        }
    }
    if (found) {
        DrainInput();
        result_ = LINK_OK;
        NextState();
    } else if (cancel_) {
        EndOnThisTick();
    }
}
