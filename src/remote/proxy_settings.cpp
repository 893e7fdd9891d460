/*
 * Decodes the 118-byte proxy settings of a server row into a ProxyChoice, writing each stored
 * address as dotted text.
 */
#include "remote/proxy_settings.h"

#include <cstdio>

#include "platform/le_bytes.h"

namespace {

// Four address bytes written from the last to the first, as the suite stores them.
std::string AddressText(std::span<const std::uint8_t> s, std::size_t at) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", s[at + 3], s[at + 2], s[at + 1], s[at]);
    return text;
}

}  // namespace

ProxyChoice ReadProxySettings(std::span<const std::uint8_t> s) {
    ProxyChoice p;
    // A short span returns Mode::None with every field at its default.
    if (s.size() < ProxyChoice::kSize) return p;
    switch (s[ProxyChoice::kMode]) {
        // System mode reads no other field; an unknown mode byte gives Mode::None.
        case ProxyChoice::kModeSystem: p.mode = ProxyChoice::Mode::System; return p;
        case ProxyChoice::kModeManual: p.mode = ProxyChoice::Mode::Manual; break;
        default: return p;
    }
    p.port = vt::le::I32(s, ProxyChoice::kPort);
    p.address = AddressText(s, ProxyChoice::kAddress);
    p.login = s[ProxyChoice::kLoginFlag] != 0;
    // The user and password are read only when the login flag is set, each up to 51 bytes.
    if (p.login) {
        p.user = std::string(vt::le::Text(s, ProxyChoice::kLogin, ProxyChoice::kTextSize));
        p.password = std::string(vt::le::Text(s, ProxyChoice::kPassword, ProxyChoice::kTextSize));
    }
    if (s[ProxyChoice::kSecondFlag] != 0) p.secondAddress = AddressText(s, ProxyChoice::kSecondAddress);
    return p;
}
