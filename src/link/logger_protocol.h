// Which protocol family a logger speaks, decided by its type code and the setup flags of its
// information block (the block as the logger lays it out; an empty span means no block known).
#pragma once

#include <cstdint>
#include <span>

// True when the logger answers the binary block protocol rather than ASCII commands.
bool LoggerUsesBinaryProtocol(int typeCode, std::span<const std::uint8_t> block);

// True when the logger can send and take the differential-level block.
bool LoggerSupportsDifferentialBlock(int typeCode, std::span<const std::uint8_t> block);
