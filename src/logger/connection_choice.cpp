#include "logger/connection_choice.h"

namespace {

struct ChoiceRow {
    int listCode;
    std::uint8_t connectionType;
    std::uint8_t dialMode;
};
// Connection type 0 is the only one with dial modes: 0 direct, 1 modem dial, 2 pager.
constexpr ChoiceRow kChoices[] = {
    {1, 0, 0}, {2, 2, 0}, {3, 0, 1}, {4, 0, 2}, {5, 3, 0}, {6, 4, 0}, {7, 5, 0}, {8, 6, 0}, {9, 7, 0},
};
constexpr ChoiceRow kNoChoice = {0, 1, 0};
constexpr int kDialledType = 0;
constexpr int kDirectCode = 1;

}  // namespace

void DecodeConnectionChoice(int listCode, std::uint8_t* connectionType, std::uint8_t* dialMode) {
    ChoiceRow found = kNoChoice;
    for (const ChoiceRow& row : kChoices)
        if (row.listCode == listCode) found = row;
    if (connectionType) *connectionType = found.connectionType;
    if (dialMode) *dialMode = found.dialMode;
}

int EncodeConnectionChoice(int connectionType, int dialMode) {
    if (connectionType == kDialledType) {
        for (const ChoiceRow& row : kChoices)
            if (row.connectionType == kDialledType && row.dialMode == dialMode) return row.listCode;
        return kDirectCode;
    }
    for (const ChoiceRow& row : kChoices)
        if (row.connectionType == connectionType) return row.listCode;
    return kNoChoice.listCode;
}
