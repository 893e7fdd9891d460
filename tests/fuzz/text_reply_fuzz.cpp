// Arbitrary line input to the text readers: text capture, the signal-quality reply, CR lines
// handed on (kept or consumed), raw capture, and the expected text of a command list.
#include <cstring>

#include "link/link_command_list.h"
#include "link_fuzz_rig.h"

namespace {

class Listener : public linkfuzz::Host {
public:
    using Host::Host;
    void OnTextReceived(const char* text) override { total += std::strlen(text); }
    void OnBytesReceived(const std::uint8_t*, int length) override {
        total += static_cast<std::size_t>(length);
    }
    int OnLineReceived(const std::uint8_t* line) override {
        total += std::strlen(reinterpret_cast<const char*>(line));
        return (++lines % 3) ? 1 : 0;
    }
    std::size_t total = 0;
    int lines = 0;
};

constexpr std::uint8_t kKinds[] = {REPLY_LINE_CAPTURE, REPLY_SIGNAL_QUALITY, REPLY_CR_LINES,
                                   REPLY_RAW_CAPTURE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 5;
    linkfuzz::Rig rig;
    auto listener = std::make_unique<Listener>(1, std::make_unique<vt::FakeSerialPort>(rig.clock), &rig.clock,
                                               &rig.sleeper);
    auto* port = static_cast<vt::FakeSerialPort*>(&listener->Port());
    listener->OpenPort(0, 115200, false);
    rig.port = port;
    rig.link = std::move(listener);
    if (mode == 4) {
        // After the node's 750 ms pause.
        rig.Schedule(std::span<const std::uint8_t>(data + 1, size - 1), 900);
        rig.link->RunCommandList(BuildPagerCommandList("123", "HELLO"));
    } else {
        rig.Schedule(std::span<const std::uint8_t>(data + 1, size - 1));
        LinkReplySpec spec;
        spec.kind = kKinds[mode];
        rig.link->StartRequest(linkfuzz::Request(spec, 1, 0));
    }
    rig.Run();
    return 0;
}
