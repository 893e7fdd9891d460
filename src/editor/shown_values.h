// How the editor's pages show the scaled values they take: as the logger will hold them after
// the upload that the editor's OK starts, so that what the user reads is what a download will
// show afterwards. A value typed between two of the logger's steps shows as the step it goes to
// once its field is left; a value of the model shows as the step the upload writes.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "logger/held_values.h"

class CAlarmConfig;

namespace editor {

class CShownValues {
public:
    // Answers the encoding of the upload the editor's OK would start now; none where that is
    // not known, and the values then show as they are.
    using EncodingSource = std::function<std::optional<UploadEncoding>()>;

    CShownValues() = default;
    explicit CShownValues(EncodingSource source) : source_(std::move(source)) {}

    std::optional<UploadEncoding> Encoding() const { return source_ ? source_() : std::nullopt; }

    // A value of the model (engineering units) in display units as the logger will hold it; the
    // value itself in display units where that is not known or the value does not fit (the
    // upload then says so).
    static float OfModel(CAlarmConfig& model, int channel, HeldValueKind kind, float value,
                         const std::optional<UploadEncoding>& encoding);
    float OfModel(CAlarmConfig& model, int channel, HeldValueKind kind, float value) const {
        return OfModel(model, channel, kind, value, Encoding());
    }
    // A value typed in display units, as the logger will hold it; as typed where that is not
    // known or the value does not fit.
    float OfTyped(CAlarmConfig& model, int channel, HeldValueKind kind, float display) const;

private:
    EncodingSource source_;
};

}  // namespace editor
