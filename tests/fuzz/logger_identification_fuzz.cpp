// Arbitrary replies to every candidate of identification: each command the link finishes is
// answered with the fuzz input, so each candidate's reply reader and type rule sees it. The
// link's acknowledgements are not answered: a peer that sent the whole input again for every
// acknowledgement of it would double what is on the line every tick, and the run would measure
// that peer instead of the link.
#include <vector>

#include "link/logger_identification.h"
#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static constexpr std::uint8_t kLinkKinds[] = {1, 0, 8};
    // Enough ticks for the wake-up and the first candidates on the cable, every one elsewhere.
    static constexpr int kMaxTicks = 1500;
    linkfuzz::Rig rig;
    auto p = std::make_unique<vt::FakeSerialPort>(rig.clock);
    vt::FakeSerialPort* port = p.get();
    rig.link =
        std::make_unique<linkfuzz::Host>(kLinkKinds[data[0] % 3], std::move(p), &rig.clock, &rig.sleeper);
    rig.link->OpenPort(0, 2400, true);
    const std::vector<std::uint8_t> reply(data + 1, data + size);
    // A command ends with CR. An acknowledgement is ACK, NAK or the cancel character and CR, or
    // a binary acknowledgement or status frame (SYN, kind 3 or 4), whose EOT and CR follow in a
    // write of their own.
    bool controlFrame = false;
    port->SetPeer([&](vt::FakeSerialPort& line, std::span<const std::uint8_t> written) {
        const bool endsWithCr = !written.empty() && written.back() == 0x0D;
        const bool ackText =
            written.size() == 2 && (written[0] == 0x06 || written[0] == 0x15 || written[0] == 't');
        const bool frameEnd = controlFrame && written.size() == 2 && written[0] == 0x04;
        controlFrame = written.size() >= 2 && written[0] == 0x16 && (written[1] == 3 || written[1] == 4);
        if (endsWithCr && !ackText && !frameEnd) line.Deliver(100, reply);
    });
    rig.link->StartIdentification();
    rig.Run(kMaxTicks);
    // The type rules on their own, over the input as a block.
    TypeFromInfoBlock(reply);
    TypeFromEarlyBlock(reply);
    TypeFromMemoryIdentity(reply);
    TypeFromShortBlock(reply);
    return 0;
}
