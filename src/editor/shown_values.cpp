/*
 * Converts values for display through the model. When an upload encoding is known and the model
 * answers a held value, that value is shown; otherwise a model value goes to display units and a
 * typed value stays as typed.
 */
#include "editor/shown_values.h"

#include "logger/alarm_config.h"

namespace editor {

float CShownValues::OfModel(CAlarmConfig& model, int channel, HeldValueKind kind, float value,
                            const std::optional<UploadEncoding>& encoding) {
    const std::optional<float> held =
        encoding ? model.HeldDisplayValueOfModel(channel, kind, value, *encoding) : std::nullopt;
    return held.value_or(model.ToDisplayUnits(channel, value));
}

float CShownValues::OfTyped(CAlarmConfig& model, int channel, HeldValueKind kind, float display) const {
    const std::optional<UploadEncoding> encoding = Encoding();
    const std::optional<float> held =
        encoding ? model.HeldDisplayValue(channel, kind, display, *encoding) : std::nullopt;
    return held.value_or(display);
}

}  // namespace editor
