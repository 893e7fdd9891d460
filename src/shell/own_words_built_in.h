// The English texts of the program's own word list, built into the program: the bytes of the
// English word file that the build compiles from res/words/own.txt and ships beside the
// program. They stand wherever no word file beside the program gives other texts.
#pragma once

#include <cstdint>
#include <span>

std::span<const std::uint8_t> BuiltInOwnWords();
