// The proxy settings of a server row of the suite configuration (118 bytes), decoded into the
// choice that the HTTP and FTP transfers apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ProxyChoice {
    enum class Mode { None, System, Manual };

    // Layout of the stored settings.
    static constexpr std::size_t kSize = 118;
    static constexpr std::size_t kMode = 0;
    static constexpr std::size_t kPort = 1;     // int32
    static constexpr std::size_t kAddress = 5;  // four bytes, text from the last to the first
    static constexpr std::size_t kLoginFlag = 9;
    static constexpr std::size_t kLogin = 10;
    static constexpr std::size_t kPassword = 61;
    static constexpr std::size_t kTextSize = 51;
    static constexpr std::size_t kSecondFlag = 112;
    static constexpr std::size_t kSecondAddress = 113;
    static constexpr std::uint8_t kModeSystem = 1;
    static constexpr std::uint8_t kModeManual = 2;

    Mode mode = Mode::None;
    std::string address;  // "%d.%d.%d.%d"
    std::int32_t port = 0;
    bool login = false;
    std::string user;
    std::string password;
    // Set only with its flag. The HTTP transfer takes it as the domain of the proxy login.
    std::string secondAddress;
};

// Decodes the stored settings; a span shorter than 118 bytes gives no proxy.
ProxyChoice ReadProxySettings(std::span<const std::uint8_t> settings);
