/*
 * Compares the text the levels page showed for each level with the text of the value the logger
 * will hold under the upload encoding the user chose, and words the question that lists every
 * difference. LevelsHeldOtherwise walks the listed channels that can alarm. For each of their
 * three levels it asks the model for the held value under the chosen encoding and formats both
 * values with the same text, so a change counts only when the texts differ. HeldLevelsQuestion
 * turns that list into a rate line, one line per change and a closing line.
 */
#include "editor/held_under_rate.h"

#include <utility>

#include "editor/editor_words.h"
#include "editor/shown_values.h"
#include "logger/alarm_config.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"

namespace editor {

namespace {

// A level in the levels page's text.
std::string PageText(float value) {
    // The shown value and the held value both go through this one format, so a change counts only
    // when the two texts differ.
    return vt::CheckedFormat("%f", {value});
}

int WordOf(LevelField field) {
    switch (field) {
        case LevelField::Upper: return kHeldUpperWord;
        case LevelField::Lower: return kHeldLowerWord;
        case LevelField::MinimumNight: return kHeldNightWord;
    }
    // Reached only for a value outside the three enumerators; the switch covers all of them.
    return kHeldUpperWord;
}

}  // namespace

std::vector<HeldLevelChange> LevelsHeldOtherwise(CAlarmConfig& model,
                                                 const std::optional<UploadEncoding>& shownWith,
                                                 const UploadEncoding& chosen) {
    std::vector<HeldLevelChange> changes;
    // The channels the levels page lists.
    const int channels = FindLoggerTypeRow(model.GetLoggerType()).channels;
    // The count is capped by both the type table's channel count and the model's channel array,
    // whichever is smaller.
    for (int c = 0; c < channels && c < CAlarmConfig::kChannels; ++c) {
        if (!model.CanChannelAlarm(c)) continue;
        const AlarmLevels levels = *model.GetAlarmLevels(c);
        for (const auto& [field, value] :
             {std::pair{LevelField::Upper, levels.upper}, std::pair{LevelField::Lower, levels.lower},
              std::pair{LevelField::MinimumNight, levels.minimumNight}}) {
            const std::optional<float> held =
                model.HeldDisplayValueOfModel(c, HeldValueKind::Level, value, chosen);
            // An empty held value leaves the level out of the list.
            if (!held) continue;
            const std::string shown =
                PageText(CShownValues::OfModel(model, c, HeldValueKind::Level, value, shownWith));
            const std::string heldText = PageText(*held);
            if (heldText != shown) changes.push_back({c, field, shown, heldText});
        }
    }
    return changes;
}

std::string HeldLevelsQuestion(const std::string& rateText, const std::vector<HeldLevelChange>& changes) {
    // The first line carries the rate text; each line ends with CR LF, and the closing word gets
    // none.
    std::string text = vt::CheckedFormat(Word(kHeldLevelsWord), {rateText}) + "\r\n";
    // Channels are numbered from 1 in the text, so channel 0 appears as 1, followed by the shown
    // and the held text.
    for (const HeldLevelChange& change : changes)
        text +=
            vt::CheckedFormat(Word(WordOf(change.field)), {change.channel + 1, change.shown, change.held}) +
            "\r\n";
    return text + Word(kHeldGoOnWord);
}

}  // namespace editor
