// What the user is told when a check step of an upload ends in a link error: only a read-back
// cut short after every write had gone out may say that everything was sent. A write sent again
// that fails midway may have left part of it in the logger, so it is told as a partly written
// logger, as is a check cut short while writes were still to go.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "comms/upload_messages.h"
#include "comms/upload_readback.h"
#include "comms/upload_steps.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Next = CUploadCheckFlow::Next;

constexpr const char* kPartly = "The logger may hold part of the settings.";
constexpr const char* kAllSent = "Everything was sent; the check could not finish.";

TEST(UploadCheckFlowCut, OnlyACheckCutAfterEveryWriteSaysEverythingWasSent) {
    struct Case {
        const char* legend;
        bool rewrite;      // the failing request sends a write the logger did not hold again
        bool writesAhead;  // writes of the upload were still to go out after this step
        const char* told;
    };
    const Case cases[] = {
        {"the read-back cut after every write", false, false, kAllSent},
        {"the read-back cut with writes still to go", false, true, kPartly},
        {"a write sent again cut short, after every other write", true, false, kPartly},
        {"a write sent again cut short, with writes still to go", true, true, kPartly},
    };
    CWordTable words{nullptr};
    vt_test::SizeEmptyTable(words, kOwnWordList.first + kOwnWordList.count);
    for (const auto& [n, text] : {std::pair<int, std::string>{kWordPartlyWritten, kPartly},
                                  std::pair<int, std::string>{kWordCheckCut, kAllSent}})
        words.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    CWordTable* saved = g_wordTable;
    g_wordTable = &words;
    const CAlarmConfig model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        vt::FakeUiServices ui;
        vt::ScopedServices services{nullptr, nullptr, &ui};
        CUploadCheckFlow flow;
        flow.Expect({STEP_UPLOAD_TELEPHONES_1, {1, 2}, 0, {{STEP_CHECK_TELEPHONES, {{0, {1, 2}}}, {}}}});
        flow.RequestEnded(true);
        int sent = 0, reads = 0;
        const auto issue = [&] {
            return flow.Issue(
                STEP_CHECK_TELEPHONES, [&](const SentWrite&) { return ++sent, 0; },
                [&] { return ++reads, 0; });
        };
        ASSERT_EQ(issue(), 0);
        if (c.rewrite) {
            // The logger does not hold the write: it goes out again, and that request fails.
            const Bytes other = {9, 9};
            ASSERT_EQ(flow.OnReply(
                          STEP_CHECK_TELEPHONES,
                          [&] {
                              return std::optional<CheckRead>(CheckRead{other, 0});
                          },
                          model),
                      Next::kRunAgain);
            ASSERT_EQ(issue(), 0);
            ASSERT_TRUE(flow.Rewriting());
            ASSERT_EQ(sent, 1);
        }
        flow.Failed(c.writesAhead);
        ASSERT_TRUE(flow.ReportError(nullptr, 2, true));
        ASSERT_EQ(ui.Boxes().size(), 1u);
        const std::string& text = ui.Boxes()[0].text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_EQ(text.find(c.told == kPartly ? kAllSent : kPartly), std::string::npos) << text;
    }
    g_wordTable = saved;
}

}  // namespace
