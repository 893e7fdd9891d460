// The parts of an alarm configuration that an editor changed, found by comparing it with the
// configuration as the editor opened on it, and those of them that the upload options leave
// out: a part changed in the editor and then not uploaded is told before the upload starts, so
// that the engineer never believes the logger holds what the editor showed when it does not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logger/session_records.h"

class CAlarmConfig;

namespace editor {

// The parts that the upload options choose between. The levels part holds the channels'
// levels, their rates of change and the entries' differential levels; the profiles part the
// curves of the logger's own profile family (with the quarter-hour exceedance settings).
enum class ConfigPart : std::uint8_t { Telephones, Levels, Comments, AlarmEntries, Profiles };

struct EditedParts {
    bool telephones = false;
    bool levels = false;
    bool comments = false;
    bool alarmEntries = false;
    // The channels (from 0) whose profiles changed.
    std::vector<int> profileChannels{};
    bool Any() const { return telephones || levels || comments || alarmEntries || !profileChannels.empty(); }
};

// What differs between `now` and `opened`, part by part, as the editor's pages show each part:
// a telephone slot by its number, the profiles in the family of `now`'s logger type only.
EditedParts FindEditedParts(CAlarmConfig& now, CAlarmConfig& opened);

// An edited part that the options leave out, with the box whose tick would send it. For the
// profiles of one chosen channel, the edited channels (from 0) left out and the chosen one.
struct LeftOutPart {
    ConfigPart part;
    bool levelsBox = true;  // else the profiles box
    std::vector<int> channels{};
    int chosenChannel = -1;
    bool operator==(const LeftOutPart&) const = default;
};

// The edited parts that an upload with `options` does not send to a logger of `loggerType`
// whose profile family is `profileFamily`. The eight-point curves of the six-alarm loggers go
// with their alarm records, so with the levels box; the quarter-hour and hourly curves with the
// profiles box and its channel choice.
std::vector<LeftOutPart> PartsLeftOut(const EditedParts& edited, const UploadOptions& options, int loggerType,
                                      int profileFamily);

// The question before the upload: a line for each part left out, then whether to go on.
// `levelsBox` and `profilesBox` are the labels of the two boxes of the upload options.
std::string LeftOutQuestion(const std::vector<LeftOutPart>& parts, const std::string& levelsBox,
                            const std::string& profilesBox);

// Words of the question.
inline constexpr int kTelephonesLeftOutWord = 2585;
inline constexpr int kLevelsLeftOutWord = 2586;
inline constexpr int kCommentsLeftOutWord = 2587;
inline constexpr int kEntriesLeftOutWord = 2588;
inline constexpr int kProfilesLeftOutWord = 2589;
inline constexpr int kChannelProfilesLeftOutWord = 2590;
inline constexpr int kLeftOutGoOnWord = 2591;

}  // namespace editor
