// What the GUI tests that walk a road from the program's main window share: a scratch working
// folder, the English words, a user, the scripted user services that answer the dialogs, the main
// window with its flows and the program's own editor, and the check at the end that the toolkit
// did not complain on the way (a GTK critical or warning, or a pixman BUG line, fails the road).
// The editor's pages are reached with editor_walk.h's ShowPage and PageOf.
// A test installs its suite configuration as g_suiteConfig, then opens the window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "platform/services.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/editor_frame.h"
#include "support/editor_walk.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/step_ui.h"
#include "support/toolkit_noise.h"

namespace vt_test {

class RoadGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = std::make_unique<StderrCapture>();
        LoadEnglishWords(words, 1200);
        g_wordTable = &words;
        g_userSession = &user;
    }
    // Opens the main window; false when it could not be created.
    bool OpenFrame() {
        if (!editorFrame.Open()) return false;
        frame = editorFrame.frame;
        return true;
    }
    void TearDown() override {
        editorFrame.Close();
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
        g_wordTable = nullptr;
        const std::string errors = capture->Stop();
        EXPECT_EQ(ToolkitNoise(errors), std::vector<std::string>{})
            << "the toolkit complained while the road was walked";
    }

    std::unique_ptr<StderrCapture> capture;
    ScratchFolder folder{ScratchFolder::kEnter};
    CWordTable words;
    CUserSession user;
    StepUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    EditorFrame editorFrame;
    CMainFrame* frame = nullptr;  // the frame of editorFrame
};

}  // namespace vt_test
