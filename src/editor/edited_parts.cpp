/*
 * FindEditedParts compares the editor's configuration with the one it opened on, part by part.
 * PartsLeftOut keeps those edits that the upload options do not send. LeftOutQuestion turns what
 * is left into the text asked before the upload. Profiles are tracked per channel, so the
 * single-channel profile choice can report only the channels it leaves out.
 */
#include "editor/edited_parts.h"

#include <cstring>
#include <string>

#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "suite/checked_format.h"

namespace editor {

namespace {

// The first choice of the profile list that names one channel (channel 0).
constexpr int kFirstChannelChoice = 2;

// Types 14 and 15, whose curves are counted with the levels and alarm-entries options in
// PartsLeftOut.
bool IsSixAlarmType(int type) {
    return type == 14 || type == 15;
}

// Compares at most `size` bytes and stops at the first NUL, so bytes after a terminator inside the
// field are not an edit.
bool SameText(const char* a, const char* b, std::size_t size) {
    return std::strncmp(a, b, size) == 0;
}

// Levels, rates of change and differential levels are compared together, because they form the one
// levels part.
bool SameLevels(CAlarmConfig& now, CAlarmConfig& opened) {
    for (int c = 0; c < CAlarmConfig::kChannels; ++c) {
        const AlarmLevels& a = *now.GetAlarmLevels(c);
        const AlarmLevels& b = *opened.GetAlarmLevels(c);
        if (a.upper != b.upper || a.lower != b.lower || a.minimumNight != b.minimumNight) return false;
        if (*now.GetRateOfChange(c) != *opened.GetRateOfChange(c)) return false;
    }
    for (int e = 0; e < CAlarmConfig::kEntries; ++e)
        if (*now.GetDifferentialLevel(e) != *opened.GetDifferentialLevel(e)) return false;
    return true;
}

bool SameEntries(const CAlarmConfig& now, const CAlarmConfig& opened) {
    // A six-alarm logger's entries have no telephone slot: the list clears that nibble as it
    // reads it, which is no edit.
    const std::uint8_t slotMask = IsSixAlarmType(now.GetLoggerType()) ? 0x0F : 0xFF;
    for (int i = 0; i < now.GetAlarmCount(); ++i) {
        auto a = now.GetAlarmEntry(i)->bytes;
        auto b = opened.GetAlarmEntry(i)->bytes;
        a[1] &= slotMask;
        b[1] &= slotMask;
        if (a != b) return false;
    }
    return true;
}

// Only the profiles of the given family are compared; any other family value never reports a
// change.
bool SameProfiles(CAlarmConfig& now, CAlarmConfig& opened, int family, int c) {
    switch (family) {
        case kProfileQuarterHour: {
            const QuarterHourProfiles& a = *now.GetQuarterHourProfilesRaw(c);
            const QuarterHourProfiles& b = *opened.GetQuarterHourProfilesRaw(c);
            return a.values == b.values && a.lowerExceedance == b.lowerExceedance &&
                   a.upperExceedance == b.upperExceedance;
        }
        case kProfileHourly:
            return now.GetHourlyProfilesRaw(c)->values == opened.GetHourlyProfilesRaw(c)->values;
        case kProfileEightPoint:
            return now.GetEightPointProfilesRaw(c)->values == opened.GetEightPointProfilesRaw(c)->values;
        default: return true;
    }
}

// Channels are shown counting from 1, e.g. {0, 2} gives "1, 3".
std::string ChannelList(const std::vector<int>& channels) {
    std::string list;
    for (const int c : channels) list += (list.empty() ? "" : ", ") + std::to_string(c + 1);
    return list;
}

}  // namespace

EditedParts FindEditedParts(CAlarmConfig& now, CAlarmConfig& opened) {
    EditedParts edited;
    // The loop stops at the first slot that differs. Comparing as std::string ends each number at
    // its NUL.
    for (int slot = 0; slot < CAlarmConfig::kSlots && !edited.telephones; ++slot)
        edited.telephones = std::string(now.GetTelephoneNumber(slot)) != opened.GetTelephoneNumber(slot);
    edited.levels = !SameLevels(now, opened);
    edited.comments =
        !SameText(now.GetShortComment(), opened.GetShortComment(), CAlarmConfig::kShortCommentSize) ||
        !SameText(now.GetLongComment(), opened.GetLongComment(), CAlarmConfig::kLongCommentSize);
    edited.alarmEntries = !SameEntries(now, opened);
    // The family comes from `now`, so after a type change both sides are read as the new type's
    // curves.
    const int family = now.GetProfileFamily();
    for (int c = 0; c < CAlarmConfig::kChannels; ++c)
        if (!SameProfiles(now, opened, family, c)) edited.profileChannels.push_back(c);
    return edited;
}

std::vector<LeftOutPart> PartsLeftOut(const EditedParts& edited, const UploadOptions& options, int loggerType,
                                      int profileFamily) {
    std::vector<LeftOutPart> parts;
    // Each part other than profiles is left out when it was edited and its option is 0.
    if (edited.telephones && options.telephones == 0) parts.push_back({ConfigPart::Telephones});
    if (edited.levels && options.levels == 0) parts.push_back({ConfigPart::Levels});
    if (edited.comments && options.comments == 0) parts.push_back({ConfigPart::Comments});
    if (edited.alarmEntries && options.alarmEntries == 0) parts.push_back({ConfigPart::AlarmEntries});
    // Unedited profiles add nothing, whatever the options.
    if (edited.profileChannels.empty()) return parts;
    // These curves go with the levels and alarm-entries records, so they count as left out only
    // when both are 0; the entry keeps the default levels box.
    if (profileFamily == kProfileEightPoint || IsSixAlarmType(loggerType)) {
        if (options.levels == 0 && options.alarmEntries == 0) parts.push_back({ConfigPart::Profiles});
    } else if (profileFamily == kProfileQuarterHour || profileFamily == kProfileHourly) {
        // Quarter-hour and hourly curves name the profiles box. With the box ticked, a choice
        // below 2 adds nothing, while choice k sends only channel k - 2.
        if (options.profiles == 0) {
            parts.push_back({ConfigPart::Profiles, false});
        } else if (options.profileChoice >= kFirstChannelChoice) {
            // Choice 3 sends channel 1. Edited channels {0, 1, 4} then report {0, 4}, shown as "1,
            // 5" beside the chosen channel 2.
            const int chosen = options.profileChoice - kFirstChannelChoice;
            LeftOutPart part{ConfigPart::Profiles, false, {}, chosen};
            for (const int c : edited.profileChannels)
                if (c != chosen) part.channels.push_back(c);
            // Nothing is added when the chosen channel was the only one edited.
            if (!part.channels.empty()) parts.push_back(part);
        }
    }
    return parts;
}

std::string LeftOutQuestion(const std::vector<LeftOutPart>& parts, const std::string& levelsBox,
                            const std::string& profilesBox) {
    std::string text;
    for (const LeftOutPart& p : parts) {
        // The box label goes into every line except the per-channel profiles line, which takes the
        // channel list and the chosen channel counted from 1.
        const std::string& box = p.levelsBox ? levelsBox : profilesBox;
        std::string line;
        switch (p.part) {
            case ConfigPart::Telephones: line = vt::CheckedFormat(Word(kTelephonesLeftOutWord), {box}); break;
            case ConfigPart::Levels: line = vt::CheckedFormat(Word(kLevelsLeftOutWord), {box}); break;
            case ConfigPart::Comments: line = vt::CheckedFormat(Word(kCommentsLeftOutWord), {box}); break;
            case ConfigPart::AlarmEntries: line = vt::CheckedFormat(Word(kEntriesLeftOutWord), {box}); break;
            case ConfigPart::Profiles:
                line = p.channels.empty() ? vt::CheckedFormat(Word(kProfilesLeftOutWord), {box})
                                          : vt::CheckedFormat(Word(kChannelProfilesLeftOutWord),
                                                              {ChannelList(p.channels), p.chosenChannel + 1});
                break;
        }
        // Each line ends with CR LF. The go-on word closes the text even when `parts` is empty.
        text += line + "\r\n";
    }
    return text + Word(kLeftOutGoOnWord);
}

}  // namespace editor
