// What a logger holds of a value that an upload sends it. Most loggers keep a channel's
// values as 16-bit steps of the channel's scaling, so a value between two steps is cut to one
// of them on the way out, and a download then shows that step; the memory loggers (types 14
// and 15) keep floats. The encoding a value gets depends on its kind and on the road the upload
// takes: the serial upload reads the logger's information block before it encodes anything,
// and the remote roads (an SMS, a command file) encode the levels with the logger's sample rate.
// CAlarmConfig::HeldDisplayValue works the held value out with the very encoders the uploads
// use.
#pragma once

#include <cstdint>

// The kinds of scaled value an upload sends, each with its own encoder.
enum class HeldValueKind : std::uint8_t { Level, RateOfChange, Differential, Profile };

// The road an upload takes to the logger.
enum class UploadRoad : std::uint8_t { Serial, Sms, CommandFile };

struct UploadEncoding {
    UploadRoad road = UploadRoad::Serial;
    // The remote roads: the logger's sample rate in seconds, which scales the levels of a
    // channel of sensor kind 0; unused on the serial road.
    int sampleRate = 0;
    bool operator==(const UploadEncoding&) const = default;
};
