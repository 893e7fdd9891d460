#include "platform/serial_port_fake.h"

#include <algorithm>

namespace vt {

void FakeSerialPort::Deliver(std::int64_t delayMs, std::span<const std::uint8_t> bytes) {
    DeliverAt(clock_.MonotonicMillis() + delayMs, bytes);
}

void FakeSerialPort::Deliver(std::int64_t delayMs, std::string_view text) {
    Deliver(delayMs,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void FakeSerialPort::DeliverAt(std::int64_t atMs, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    Chunk c{atMs, {bytes.begin(), bytes.end()}, 0};
    // Keep the queue in time order; chunks due at the same time stay in the order given.
    auto it = std::upper_bound(incoming_.begin(), incoming_.end(), atMs,
                               [](std::int64_t t, const Chunk& x) { return t < x.atMs; });
    incoming_.insert(it, std::move(c));
}

std::vector<std::uint8_t> FakeSerialPort::AllWritten() const {
    std::vector<std::uint8_t> all;
    for (const auto& w : writes_) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
}

std::string FakeSerialPort::AllWrittenText() const {
    auto all = AllWritten();
    return {all.begin(), all.end()};
}

std::size_t FakeSerialPort::Pending() const {
    std::size_t n = 0;
    for (const auto& c : incoming_) n += c.bytes.size() - c.pos;
    return n;
}

int FakeSerialPort::Open(int portIndex) {
    if (openResult_ != kPortOpened) return openResult_;
    open_ = true;
    openedIndex_ = portIndex;
    return kPortOpened;
}

int FakeSerialPort::Close() {
    open_ = false;
    return 0;
}

int FakeSerialPort::Configure(const LineSettings& line) {
    lines_.push_back(line);
    return configureResult_;
}

int FakeSerialPort::SetDtr(bool on) {
    dtr_.push_back({clock_.MonotonicMillis(), on});
    return 0;
}

int FakeSerialPort::Write(const std::uint8_t* data, int count) {
    if (!open_) return -1;
    const bool refuse = stalled_ || count <= 0 || refuseWrites_ > 0;
    if (refuseWrites_ > 0) --refuseWrites_;
    if (refuse) {
        ++zeroWrites_;
        return 0;
    }
    int n = writeLimit_ > 0 ? std::min(count, writeLimit_) : count;
    writes_.push_back({clock_.MonotonicMillis(), {data, data + n}});
    const std::int64_t nowUs = clock_.MonotonicMillis() * 1000;
    sentUntilUs_ = paced_ ? std::max(sentUntilUs_, nowUs) + n * ByteMicros() : nowUs;
    if (peer_) peer_(*this, std::span<const std::uint8_t>(data, static_cast<std::size_t>(n)));
    return n;
}

int FakeSerialPort::Read(std::uint8_t* buffer, int max) {
    if (!open_ || readFails_) return -1;
    if (waitClock_ && (incoming_.empty() || incoming_.front().atMs > clock_.MonotonicMillis())) {
        constexpr std::int64_t kReadWaitMs = 10;
        const std::int64_t wait =
            incoming_.empty() ? kReadWaitMs
                              : std::min(kReadWaitMs, incoming_.front().atMs - clock_.MonotonicMillis());
        waitClock_->Advance(wait);
    }
    const std::int64_t now = clock_.MonotonicMillis();
    int n = 0;
    while (n < max && !incoming_.empty() && incoming_.front().atMs <= now) {
        Chunk& c = incoming_.front();
        std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(max - n), c.bytes.size() - c.pos);
        std::copy_n(c.bytes.begin() + static_cast<long>(c.pos), take, buffer + n);
        n += static_cast<int>(take);
        c.pos += take;
        if (c.pos == c.bytes.size()) incoming_.pop_front();
    }
    return n;
}

std::int64_t FakeSerialPort::ByteMicros() const {
    constexpr std::int64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit
    const std::int64_t baud = lines_.empty() || lines_.back().baud <= 0 ? 9600 : lines_.back().baud;
    return kBitsPerByte * 1'000'000 / baud;
}

int FakeSerialPort::OutputPending() {
    const std::int64_t left = sentUntilUs_ - clock_.MonotonicMillis() * 1000;
    if (!paced_ || left <= 0) return 0;
    return static_cast<int>((left + ByteMicros() - 1) / ByteMicros());
}

void FakeSerialPort::Purge() {
    ++purges_;
    const std::int64_t now = clock_.MonotonicMillis();
    while (!incoming_.empty() && incoming_.front().atMs <= now) incoming_.pop_front();
}

}  // namespace vt
