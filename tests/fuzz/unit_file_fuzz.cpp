// The units files of one unit code: a units text file and the code's tagged record file.
// Input: byte 0 the unit code (0..127, so codes above 100 are reached too), bytes 1..2 the
// length of the text file (little-endian, cut to what follows), the text file, then the record
// file in the form that vt_fuzz::RecordFileInput gives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "logger/unit_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("unit_file_fuzz");
    if (size < 3) return 0;
    const int code = data[0] & 0x7F;
    const std::size_t textSize = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    sandbox.Write("units.ltr", data + 3, textSize);
    const std::vector<std::uint8_t> records =
        vt_fuzz::RecordFileInput(data + 3 + textSize, size - 3 - textSize);
    const std::string recordName = UnitRecordFileName("", code);
    sandbox.Write(recordName, records.data(), records.size());

    ChannelUnits units;
    UnitExtraRecord extra;
    LoadChannelUnits(code, sandbox.Path("units.ltr"), sandbox.Folder(), units, extra);
    vt_fuzz::Check(units.Name().size() <= ChannelUnits::kNameSize);
    const std::string quantity = GetQuantityName(code, sandbox.Folder());
    vt_fuzz::Check(quantity.size() <= unit_record::kQuantityNameLength);

    UnitLine line;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), textSize);
    if (line.Parse(text.substr(0, std::min(text.size(), UnitLine::kMaxLine))))
        vt_fuzz::Check(line.name.size() < ChannelUnits::kNameSize && std::isfinite(line.factor) &&
                       std::isfinite(line.offset));
    return 0;
}
