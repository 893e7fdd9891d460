// The messages that turn the link's numeric outcomes into translated error boxes, and the rule
// that sets a session up for the suite's own interface device recognised by its port label.
#pragma once

#include <string>

#include "platform/port_open_failure.h"

class CSuiteConfig;
struct SessionRecord;
extern CSuiteConfig* g_suiteConfig;

// The word of an answer of opening a serial port (563 for any code the table does not hold).
int PortOpenErrorWord(int code);
// The word of a link result other than success (577 for any value outside 1 to 18).
int LinkResultWord(int result);

// The message of an answer of opening a serial port: where the port told why the open was
// refused (no permission, in use, no device there), a message of the program's own that names
// the device and the cause and says what to do; else the table's word as the format with the
// port's name "COM<index + 1>" as its only argument.
std::string PortOpenMessage(int code, int portIndex, const vt::PortOpenFailure& failure = {});
// Shows that message as an error box.
void ShowPortOpenError(void* parent, int code, int portIndex, const vt::PortOpenFailure& failure = {});
// Shows the message of a link result; answers 0 (nothing shown) for success, else -1. For an
// exchange through a modem, after the modem's answers that a new call may get past (no carrier,
// a call coming in, no answer at all) the message adds that trying again may help.
int ShowLinkResultError(void* parent, int result, bool throughModem = false);

// A port whose label holds the interface device's name leads to a type 14 logger at 115200
// baud; any other port, or no configuration, leaves the record as it is.
void ApplyInterfaceDeviceRule(SessionRecord* session, const CSuiteConfig* config = g_suiteConfig);

// What an upload that found a value out of the logger's range reports: the session step that
// failed, the channel (from 0), the day type (1 to 7, profile steps only), the failing value and
// the lowest and highest value the channel can take, all in display units.
struct RangeFailure {
    int step = 0;
    int channel = 0;
    int dayType = 0;
    double value = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
};
// The message: the heading word, the value's line for the step, and the channel's limits.
std::string FormatRangeErrorMessage(const RangeFailure& failure);
