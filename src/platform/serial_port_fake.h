// A serial port for tests: what the program writes is recorded with the fake clock's time,
// and a scripted peer answers by scheduling bytes that become readable at given times.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace vt {

class FakeSerialPort final : public ISerialPort {
public:
    struct Written {
        std::int64_t atMs;  // monotonic time of the write
        std::vector<std::uint8_t> bytes;
    };
    struct DtrChange {
        std::int64_t atMs;
        bool on;
    };
    // Called after every accepted write with the bytes written.
    using Peer = std::function<void(FakeSerialPort& port, std::span<const std::uint8_t> written)>;

    explicit FakeSerialPort(const IClock& clock) : clock_(clock) {}

    // Scripting.
    void SetOpenResult(int code) { openResult_ = code; }
    void SetConfigureResult(int code) { configureResult_ = code; }
    void SetPeer(Peer peer) { peer_ = std::move(peer); }
    // The bytes become readable `delayMs` after now (monotonic).
    void Deliver(std::int64_t delayMs, std::span<const std::uint8_t> bytes);
    void Deliver(std::int64_t delayMs, std::string_view text);
    // The bytes become readable at a monotonic time.
    void DeliverAt(std::int64_t atMs, std::span<const std::uint8_t> bytes);
    // While stalled every write accepts nothing.
    void SetStalled(bool stalled) { stalled_ = stalled; }
    // The next `count` writes accept nothing (a full output queue that drains later).
    void RefuseNextWrites(int count) { refuseWrites_ = count; }
    // Accept at most this many bytes per write (0 = all).
    void SetWriteLimit(int limit) { writeLimit_ = limit; }
    void SetReadFails(bool fails) { readFails_ = fails; }
    // Reads wait as a real port's do: with nothing there, a read moves this clock on to the next
    // byte due within 10 ms, or by the whole 10 ms when none is. Off (null) by default: reads
    // then answer at once.
    void SetReadWait(FakeClock* clock) { waitClock_ = clock; }
    // Written bytes leave the line one after another at the rate of the last line configured
    // (9600 before any), ten bits a byte, each write after the bytes before it: OutputPending
    // counts those not yet gone. Off by default: what is written has left at once.
    void SetPaced(bool paced) { paced_ = paced; }
    // When the last byte written has left the line (monotonic, rounded up to the millisecond);
    // unpaced, when it was written.
    std::int64_t SentAtMs() const { return (sentUntilUs_ + 999) / 1000; }

    // What happened.
    const std::vector<Written>& Writes() const { return writes_; }
    std::vector<std::uint8_t> AllWritten() const;
    std::string AllWrittenText() const;
    void ClearWrites() { writes_.clear(); }
    const std::vector<LineSettings>& Lines() const { return lines_; }
    const std::vector<DtrChange>& DtrChanges() const { return dtr_; }
    int OpenedIndex() const { return openedIndex_; }
    int PurgeCount() const { return purges_; }
    int ZeroWrites() const { return zeroWrites_; }
    // Bytes scheduled but not yet read (due or not).
    std::size_t Pending() const;

    int Open(int portIndex) override;
    int Close() override;
    bool IsOpen() const override { return open_; }
    int Configure(const LineSettings& line) override;
    int SetDtr(bool on) override;
    int Write(const std::uint8_t* data, int count) override;
    int Read(std::uint8_t* buffer, int max) override;
    int OutputPending() override;
    void ClearErrors() override {}
    void Purge() override;
    std::string DevicePath() const override { return open_ ? "fake" : ""; }

private:
    struct Chunk {
        std::int64_t atMs;
        std::vector<std::uint8_t> bytes;
        std::size_t pos = 0;
    };
    // The time a byte takes on the line, in microseconds.
    std::int64_t ByteMicros() const;

    const IClock& clock_;
    FakeClock* waitClock_ = nullptr;
    Peer peer_;
    std::deque<Chunk> incoming_;  // ordered by time
    std::vector<Written> writes_;
    std::vector<LineSettings> lines_;
    std::vector<DtrChange> dtr_;
    int openResult_ = kPortOpened;
    int configureResult_ = 0;
    int openedIndex_ = -1;
    int writeLimit_ = 0;
    int purges_ = 0;
    int zeroWrites_ = 0;
    int refuseWrites_ = 0;
    bool open_ = false;
    bool stalled_ = false;
    bool readFails_ = false;
    bool paced_ = false;
    std::int64_t sentUntilUs_ = 0;  // when the last byte written has left
};

}  // namespace vt
