// The rate that a terminal device reads back, as termios2 gives it.
#pragma once

namespace vt_test {

struct ReadBackSpeed {
    unsigned code = 0;     // the termios rate code
    bool ownRate = false;  // a rate without a code of its own (BOTHER)
    unsigned ospeed = 0;
    unsigned ispeed = 0;
};

bool ReadBackRate(int fd, ReadBackSpeed* out);

}  // namespace vt_test
