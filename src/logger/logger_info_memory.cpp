// Types 14 and 15: their setup area and run state converted into the common setup block.
#include "link/logger_link.h"
#include "logger/logger_info.h"

int CLoggerInfo::ReadSetupArea(CLoggerLink&, int, const char*) {
    return 0;  // not converted yet
}

int CLoggerInfo::ReadRunState(CLoggerLink&, int, const char*) {
    return 0;  // not applied yet
}
