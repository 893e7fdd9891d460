// The levels that a logger will hold under the sample rate chosen for a remote upload, beside
// the values the editor showed. The editor shows each level as the logger holds it after the
// upload its OK starts, worked out with the rate the remote road proposes; an SMS or a command
// file carries the levels in steps of the rate the user then confirms or changes. Each value
// is worked out again under the chosen rate by the same rule the editor used (the model's held
// display value), and every one that shows otherwise is told before anything goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logger/held_values.h"

class CAlarmConfig;

namespace editor {

enum class LevelField { Upper, Lower, MinimumNight };

// One level of one channel, as the editor's levels page showed it and as the logger will hold
// it, both in the page's own text.
struct HeldLevelChange {
    int channel;  // from 0
    LevelField field;
    std::string shown;
    std::string held;
    bool operator==(const HeldLevelChange&) const = default;
};

// The levels of the channels the levels page lists whose held value under `chosen` shows
// otherwise than under `shownWith`, the encoding the editor showed them with (none: as the
// model holds them). A value that does not fit the logger's range under `chosen` is not listed:
// the composition refuses it and says so.
std::vector<HeldLevelChange> LevelsHeldOtherwise(CAlarmConfig& model,
                                                 const std::optional<UploadEncoding>& shownWith,
                                                 const UploadEncoding& chosen);

// The question: the rate as the sample-rate list shows it, a line for each level, then whether
// to go on.
std::string HeldLevelsQuestion(const std::string& rateText, const std::vector<HeldLevelChange>& changes);

// Words of the question.
inline constexpr int kHeldLevelsWord = 2580;
inline constexpr int kHeldUpperWord = 2581;
inline constexpr int kHeldLowerWord = 2582;
inline constexpr int kHeldNightWord = 2583;
inline constexpr int kHeldGoOnWord = 2584;

}  // namespace editor
