// A telephone slot as an upload sends it to the logger.
#pragma once

#include "logger/alarm_config.h"

// The slot as a remote upload (an SMS, a command file) sends it: one whose number is empty goes as a slot not
// in use (16 spaces), whether it holds "ATD" and CR (a number cleared on the telephone page, or an empty row
// of a stored configuration) or anything else that dials nothing, so that a logger is never handed an empty
// number to dial.
TelephoneSlot TelephoneSlotToSend(const TelephoneSlot& slot);
