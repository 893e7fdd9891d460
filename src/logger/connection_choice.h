// The entry codes 1..9 of the connection list and the (connection type, dial mode) pair that
// the session record keeps for each.
#pragma once

#include <cstdint>

// The pair of a list code; a code with no entry gives connection type 1, dial mode 0.
void DecodeConnectionChoice(int listCode, std::uint8_t* connectionType, std::uint8_t* dialMode);

// The list code of a pair; 0 when the pair has no entry. The dial mode counts only for
// connection type 0.
int EncodeConnectionChoice(int connectionType, int dialMode);
