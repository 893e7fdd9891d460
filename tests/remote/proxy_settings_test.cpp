/*
 * Checks that ReadProxySettings turns a fixed-size settings block into a ProxyChoice: byte 0 picks
 * the mode, and the port, address, login and second address come from fixed offsets.
 */
#include "remote/proxy_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds a kSize block for `mode` with every other byte zero. The port goes low byte first (0x0C38
// is 3128), each address from its last part, and each text copies its terminating zero.
std::vector<std::uint8_t> Settings(std::uint8_t mode) {
    std::vector<std::uint8_t> s(ProxyChoice::kSize, 0);
    s[0] = mode;
    s[1] = 0x38;  // 3128
    s[2] = 0x0C;
    s[5] = 4;  // address bytes at 5..8, written from the last: 1.2.3.4
    s[6] = 3;
    s[7] = 2;
    s[8] = 1;
    s[9] = 1;
    std::memcpy(&s[10], "proxyuser", 10);
    std::memcpy(&s[61], "proxypass", 10);
    s[112] = 1;
    s[113] = 40;  // 10.20.30.40
    s[114] = 30;
    s[115] = 20;
    s[116] = 10;
    return s;
}

TEST(ProxySettingsTest, ModesAndFields) {
    const ProxyChoice manual = ReadProxySettings(Settings(2));
    EXPECT_EQ(manual.mode, ProxyChoice::Mode::Manual);
    EXPECT_EQ(manual.port, 3128);
    EXPECT_EQ(manual.address, "1.2.3.4");
    EXPECT_TRUE(manual.login);
    EXPECT_EQ(manual.user, "proxyuser");
    EXPECT_EQ(manual.password, "proxypass");
    EXPECT_EQ(manual.secondAddress, "10.20.30.40");

    auto noLogin = Settings(2);
    // Clearing bytes 9 and 112 together takes away the login, the user name and the second
    // address.
    noLogin[9] = 0;
    noLogin[112] = 0;
    const ProxyChoice plain = ReadProxySettings(noLogin);
    EXPECT_FALSE(plain.login);
    EXPECT_EQ(plain.user, "");
    EXPECT_EQ(plain.secondAddress, "");

    EXPECT_EQ(ReadProxySettings(Settings(1)).mode, ProxyChoice::Mode::System);
    EXPECT_EQ(ReadProxySettings(Settings(0)).mode, ProxyChoice::Mode::None);
    // Mode 3 reads as None like 0, and so does a 10-byte block, shorter than kSize, even with mode
    // byte 2.
    EXPECT_EQ(ReadProxySettings(Settings(3)).mode, ProxyChoice::Mode::None);
    EXPECT_EQ(ReadProxySettings(std::vector<std::uint8_t>(10, 2)).mode, ProxyChoice::Mode::None);
}

}  // namespace
