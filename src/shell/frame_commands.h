// The main window's command numbers and the tables that give them their words: the menu texts,
// the tool tips and the rights that grey commands. Kept apart from the window so that the
// tables are checked without a display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

class CUserSession;

namespace frame_cmd {
enum : int {
    kNew = 57600,
    kPrintSetup = 57606,
    kAbout = 57664,
    kExit = 57665,
    kHelpTopics = 57667,
    kContextHelp = 57669,
    kHelp = 57670,
    kLocationSelect = 32784,
    kLocationSelectTool = 32785,
    kAlarmConfiguration = 32774,
    kAlarmConfigurationTool = 32782,
    kDownload = 32775,
    kDownloadChecked = 32778,
    kDownloadAlt = 32801,
    kUpload = 32802,
    kSave = 32786,
    kConfiguration = 32798,
    kAdvancedConfiguration = 32799,
    kHelpPaneTool = 32783,
    kTechSupport = 32771,
};
}  // namespace frame_cmd

// The program's name word and the words of the top-level menus, left to right.
inline constexpr int kProgramNameWord = 788;
inline constexpr int kCompanyWord = 789;
inline constexpr std::array<int, 5> kTopMenuWords = {5, 13, 699, 6, 7};

struct CommandWord {
    int command;
    int word;
};

// Menu item texts, in the order they are applied (a command without an item is skipped).
inline constexpr std::array<CommandWord, 13> kMenuWords = {{
    {frame_cmd::kNew, 989},
    {frame_cmd::kLocationSelect, 874},
    {frame_cmd::kPrintSetup, 12},
    {frame_cmd::kExit, 8},
    {frame_cmd::kAlarmConfiguration, 876},
    {frame_cmd::kDownload, 879},
    {frame_cmd::kDownloadAlt, 879},
    {frame_cmd::kUpload, 880},
    {frame_cmd::kConfiguration, 700},
    {frame_cmd::kAdvancedConfiguration, 701},
    {frame_cmd::kHelpTopics, 9},
    {frame_cmd::kTechSupport, 11},
    {frame_cmd::kAbout, 881},
}};

// The status bar's fixed pane reads this word; the New command asks this question.
inline constexpr int kFixedPaneWord = 459;
inline constexpr int kNewQuestionWord = 990;
inline constexpr int kNewCaptionWord = 991;
inline constexpr int kLocationTitleWord = 846;

// The word of a tool tip of the tool bar or the help pane; none for an id without one. The
// width button's tip says what pressing it does: narrow the widened pane or widen it.
std::optional<int> ToolTipWord(int id, bool helpBarExists, bool helpPaneWidened);

// Commands that the user's rights grey: download without module 8 right 0, upload without
// right 1, save without right 2. The flows check the rights again themselves.
struct RightsGreying {
    bool download = false;
    bool upload = false;
    bool save = false;
};
RightsGreying GreyingFor(const CUserSession& session);
