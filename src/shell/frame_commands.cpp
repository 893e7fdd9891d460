/*
 * Looks up tool-tip words by command id, and turns the user's rights in this module into the
 * commands to grey.
 */
#include "shell/frame_commands.h"

#include "suite/user_session.h"

namespace {

constexpr std::array<CommandWord, 11> kToolTipWords = {{
    {415, 730},
    {416, 728},
    {419, 726},
    {420, 727},
    {frame_cmd::kDownloadChecked, 866},
    {32779, 867},
    {32781, 868},
    {frame_cmd::kAlarmConfigurationTool, 869},
    {frame_cmd::kHelpPaneTool, 871},
    {frame_cmd::kLocationSelectTool, 846},
    {frame_cmd::kSave, 865},
}};
constexpr int kWidthButton = 423;
constexpr int kNarrowWord = 732;
constexpr int kWidenWord = 731;

}  // namespace

// The width button has no tip without a help bar; otherwise it says narrow while the pane is
// widened, and widen when it is not.
std::optional<int> ToolTipWord(int id, bool helpBarExists, bool helpPaneWidened) {
    if (id == kWidthButton) {
        if (!helpBarExists) return std::nullopt;
        return helpPaneWidened ? kNarrowWord : kWidenWord;
    }
    // A linear scan: the first row with the id wins.
    for (const CommandWord& row : kToolTipWords)
        if (row.command == id) return row.word;
    return std::nullopt;
}

RightsGreying GreyingFor(const CUserSession& session) {
    constexpr int kModule = CUserSession::kThisModule;
    // A right greys its command unless HasRight answers exactly 1; any other answer, 0 for
    // example, greys it.
    return {session.HasRight(kModule, 0) != 1, session.HasRight(kModule, 1) != 1,
            session.HasRight(kModule, 2) != 1};
}
