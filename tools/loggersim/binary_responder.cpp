#include "binary_responder.h"

#include <algorithm>
#include <vector>

#include "frame_writer.h"
#include "sim_clock.h"

namespace sim {
namespace {

constexpr std::uint8_t kKindCommand = 2;
constexpr std::uint8_t kKindAck = 3;
constexpr std::uint8_t kKindEnd = 1;
constexpr std::uint8_t kKindWrite = 128;

struct Block {
    std::uint32_t address;
    Bytes data;
};

}  // namespace

std::optional<Bytes> BinaryResponder::ReadFrame(int timeoutMs) {
    Bytes raw;
    bool started = false;
    for (;;) {
        std::uint8_t b = 0;
        if (!port_.Read(b, timeoutMs)) return std::nullopt;
        if (!started) {
            started = b == kSyn;
            continue;
        }
        if (b == kCr && !raw.empty() && raw.back() == kEot) {
            raw.pop_back();
            return DleUnescape(raw);
        }
        raw.push_back(b);
        if (raw.size() > 70000) return std::nullopt;
    }
}

void BinaryResponder::Serve(LoggerImage& img, WriteAck& acks) {
    std::optional<Bytes> body = ReadFrame(ackTimeoutMs_);
    if (!body) return;
    std::optional<BlockFrameIn> cmd = ParseBlockBody(*body);
    // A command that fails its check or is too short is not answered, as on a noisy line.
    if (!cmd || !cmd->checkOk || cmd->kind != kKindCommand || cmd->data.size() < 2) return;
    const bool acked = cmd->data[0] == 0x02;
    const char letter = static_cast<char>(cmd->data[1]);
    if (faults_.Fire(Fault::Silence)) return;
    if (letter == 'W') return TakeWrite(img, acks);
    const Bytes stream = img.BinaryRead(letter, std::span(cmd->data).subspan(2));
    if (!stream.empty()) SendBlocks(stream, acked);
}

void BinaryResponder::SendBlocks(const Bytes& stream, bool acked) {
    std::vector<Block> blocks;
    for (std::size_t at = 0; at < stream.size(); at += static_cast<std::size_t>(blockSize_)) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(blockSize_), stream.size() - at);
        blocks.push_back({static_cast<std::uint32_t>(at), Bytes(stream.begin() + static_cast<long>(at),
                                                                stream.begin() + static_cast<long>(at + n))});
    }
    blocks.push_back({static_cast<std::uint32_t>(stream.size()), {}});  // the end block
    FrameWriter out(port_, faults_);
    std::size_t i = 0;
    int tries = 0;
    bool repeatPending = false;
    // The block whose faults have been drawn: its copies and resends draw none, so a repeat
    // fault sends a block twice and not again and again.
    std::size_t drawnFor = blocks.size();
    // A stuck logger sends this block again and again, whatever the answer, for as long as the
    // line is up.
    bool stuck = false;
    // A replaying logger starts the reply again from its first block where the end block should
    // go, for as long as the line is up. When every block of a pass was lost, the line stays
    // silent for the time the logger waits for an answer before it starts again: a logger
    // takes time, and one that sent nothing must not go round again in none.
    bool replayDrawn = false, replaying = false, sentInPass = false;
    // The end block is lost on the line at most once: the logger goes on as if it had gone out.
    bool endDrawn = false;
    while (i < blocks.size() && port_.Online()) {
        if (i + 1 == blocks.size() && blocks.size() > 1) {
            if (!replayDrawn) replaying = faults_.Fire(Fault::Replay);
            replayDrawn = true;
            if (replaying) {
                if (!sentInPass) SleepMillis(ackTimeoutMs_);
                sentInPass = false;
                i = 0;
                tries = 0;
            }
        }
        const Block& blk = blocks[i];
        const bool isEnd = i + 1 == blocks.size();
        const std::uint8_t kind = isEnd ? kKindEnd : blk.data.size() > 255 ? 64 : 0;
        if (!isEnd && tries == 0 && !repeatPending && drawnFor != i) {
            drawnFor = i;
            stuck = faults_.Fire(Fault::Stuck);
            if (!stuck && faults_.Fire(Fault::MissingBlock)) {
                ++i;  // lost on the line: the next block follows as if this one had arrived
                continue;
            }
            repeatPending = faults_.Fire(Fault::RepeatRecord);
        }
        Bytes body = BlockBody(kind, blk.address, blk.data);
        // A data byte changed on the line, the check bytes left as computed: a reader that took
        // the block without checking it would store wrong data.
        if (!isEnd && faults_.Fire(Fault::BadCheck))
            body[4 + static_cast<std::size_t>(LengthFieldSize(kind))] ^= 0x5A;
        bool lost = false;
        if (isEnd && !endDrawn) {
            endDrawn = true;
            lost = faults_.Fire(Fault::LostEnd);
        }
        if (!lost) {
            out.Send(BlockFrame(body), kDle);
            sentInPass = true;
        }
        if (stuck) {
            if (acked) ReadFrame(ackTimeoutMs_);
            continue;
        }
        if (!acked) {
            if (repeatPending)
                repeatPending = false;
            else
                ++i;
            continue;
        }
        std::optional<Bytes> ack = ReadFrame(ackTimeoutMs_);
        std::optional<BlockFrameIn> a = ack ? ParseBlockBody(*ack) : std::nullopt;
        if (!a || !a->checkOk || a->kind != kKindAck || a->data.size() != 1) {
            if (++tries >= kMaxTries) return;
            continue;  // no usable acknowledgement: the block goes out again
        }
        if (isEnd) return;
        // The acknowledgement names the address the program expects next: ACK after a good
        // block or a repeat, NAK for the block to send again (also after a gap).
        const bool ok = a->data[0] == kAck;
        if (repeatPending && ok) {
            repeatPending = false;
            continue;  // as if the ACK had been lost: the block goes out once more
        }
        repeatPending = false;
        tries = ok ? 0 : tries + 1;
        // A stubborn logger sends the refused block again for as long as it is refused.
        if (tries >= kMaxTries && !faults_.Armed(Fault::Stubborn)) return;
        auto at = std::find_if(blocks.begin(), blocks.end(),
                               [&](const Block& b) { return b.address == a->address; });
        if (at != blocks.end())
            i = static_cast<std::size_t>(at - blocks.begin());
        else if (ok)
            ++i;
    }
}

void BinaryResponder::TakeWrite(LoggerImage& img, WriteAck& acks) {
    static constexpr std::uint8_t kGo = 'W';
    port_.Write({&kGo, 1});
    std::optional<Bytes> body;
    // A frame lost on the line never reached the logger: it waits on for the frame.
    do {
        body = ReadFrame(ackTimeoutMs_);
        if (!body) return;
    } while (faults_.Fire(Fault::LostWrite));
    std::optional<BlockFrameIn> f = ParseBlockBody(*body);
    const bool good = f && f->checkOk && f->kind == kKindWrite;
    if (!good || faults_.Fire(Fault::Nak)) {
        port_.Write({&kNak, 1});
        return;
    }
    img.ApplyBlocks(f->data);
    acks.Send(port_, {&kAck, 1}, [this](std::span<const std::uint8_t> ack) { port_.Write(ack); });
}

}  // namespace sim
