// The download session's steps headless: what the options and the logger type ask for, and
// the list after a logger turned out to be of another type in the middle of the exchange.
#include <gtest/gtest.h>

#include <memory>

#include "comms/download_dialog.h"
#include "comms_fakes.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "support/fake_dialog_view.h"

using namespace commstest;

namespace {

using Codes = std::vector<std::int32_t>;

// Keeps the step codes up to the first STEP_END and drops the rest, so each case compares only the
// part of the list the session will run.
Codes Head(const StepList& steps) {
    Codes out;
    for (std::int32_t code : steps) {
        if (code == STEP_END) break;
        out.push_back(code);
    }
    return out;
}

// Turns off levels, telephones, comments and alarm entries and leaves every other option at its
// default; the "nothing chosen" case shows that this leaves only the identification step 36.
DownloadOptions NoOptions() {
    DownloadOptions o;
    o.levels = o.telephones = o.comments = o.alarmEntries = 0;
    return o;
}

// The telephone number is set so that a connection that dials has a number to use; the baud rate
// and cr mode are the same in every case.
SessionRecord Record(std::uint8_t connection, std::uint8_t type, int channels) {
    SessionRecord r;
    r.connectionType = connection;
    r.loggerType = type;
    r.channelCount = channels;
    r.baudRate = 9600;
    r.crMode = 1;
    SetRecordText(r.telephone, "555");
    return r;
}

// The fixture owns the options, record and model that a dialog points to, so they outlive the
// dialog. Only the ui service is given; there is no clock or sleeper.
class DownloadSteps : public ::testing::Test {
protected:
    // Copies into the fixture's members before making the dialog, so a new call overwrites the
    // data of any dialog made before it.
    std::unique_ptr<CDownloadDlg> Make(const DownloadOptions& options, SessionRecord record) {
        options_ = options;
        record_ = record;
        return std::make_unique<CDownloadDlg>(&options_, &record_, &model_);
    }

    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    CAlarmConfig model_;
    DownloadOptions options_;
    SessionRecord record_;
};

// `choose` edits the default options and the record before the dialog is made; `expected` is both
// the head of the step list and the count that AddSteps must return.
struct AddCase {
    const char* name;
    std::uint8_t type;
    int channels;
    std::function<void(DownloadOptions&, SessionRecord&)> choose;
    Codes expected;
};

// A single profile choice c gives step 38 + c: 3 gives 41, 17 gives 55 and 18 gives nothing. With
// every profile chosen, two channels give 40 and 41.
TEST_F(DownloadSteps, OptionsAndTypeChooseTheSteps) {
    const AddCase cases[] = {
        {"identify only",
         1,
         2,
         [](DownloadOptions&, SessionRecord& r) { r.sessionMode = kSessionModeIdentifyOnly; },
         {36}},
        {"memory logger: the four areas whatever is chosen",
         14,
         4,
         [](DownloadOptions&, SessionRecord&) {},
         {36, 91, 92, 93, 94}},
        {"nothing chosen", 1, 2, [](DownloadOptions& o, SessionRecord&) { o = NoOptions(); }, {36}},
        {"defaults, a type with comments",
         1,
         2,
         [](DownloadOptions&, SessionRecord&) {},
         {36, 37, 38, 39, 56, 90}},
        {"defaults, a type without comments",
         3,
         7,
         [](DownloadOptions&, SessionRecord&) {},
         {36, 37, 38, 56, 90}},
        {"every channel's profile",
         1,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
         },
         {36, 40, 41}},
        {"one channel's profile",
         1,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
             o.profileChoice = 3;
         },
         {36, 41}},
        {"the last channel's profile",
         1,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
             o.profileChoice = 17;
         },
         {36, 55}},
        {"a choice past the channels asks nothing",
         1,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
             o.profileChoice = 18;
         },
         {36}},
        {"hourly family: one profile step a channel, whatever the choice",
         12,
         4,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
             o.profileChoice = 3;
         },
         {36, 40, 41, 42, 43}},
        {"no profile family",
         10,
         16,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.profiles = 1;
         },
         {36}},
        {"report tables",
         1,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.exceedances = o.minMax = o.occurrences = 1;
         },
         {36, 57, 58, 59, 74, 75}},
        {"occurrences need a profile family",
         10,
         2,
         [](DownloadOptions& o, SessionRecord&) {
             o = NoOptions();
             o.minMax = o.occurrences = 1;
         },
         {36, 58, 59}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadOptions o;
        SessionRecord r = Record(1, c.type, c.channels);
        c.choose(o, r);
        auto dlg = Make(o, r);
        // Starting the count at 0 makes the returned count the number of steps added, which is 6
        // for the defaults on type 1.
        const int count = dlg->AddSteps(0);
        EXPECT_EQ(count, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Head(dlg->Steps()), c.expected);
    }
}

// `before` is the list after StartSession with type `from`; `after` is the list once Retype has
// switched to type `to`.
struct RetypeCase {
    const char* name;
    std::uint8_t connection;
    std::uint8_t from;
    std::uint8_t to;
    DownloadOptions options;
    Codes before;
    Codes after;
};

TEST_F(DownloadSteps, RetypingRewritesTheRestOfTheList) {
    // The steps that a connection of type 5 puts ahead of the session's own steps, as the first
    // two cases show; they must come through Retype unchanged.
    const Codes tail{-6, -1, -2, -3, -4, 0};
    const auto join = [](std::initializer_list<Codes> parts) {
        Codes out;
        for (const Codes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // For the packet network from 14 to 1 with no options, the four memory steps 91 to 94 go,
    // while the connection steps 20, 23, 24, 22 after 36 stay in order.
    const RetypeCase cases[] = {
        {"shorter session: no stale steps", 5, 1, 3, DownloadOptions{},
         join({tail, {36, 37, 38, 39, 56, 90}, {-6, -7, -2}}),
         join({tail, {36, 37, 38, 56, 90}, {-6, -7, -2}})},
        {"longer session: the hang-up steps stay", 5, 1, 14, NoOptions(), join({tail, {36}, {-6, -7, -2}}),
         join({tail, {36, 91, 92, 93, 94}, {-6, -7, -2}})},
        {"cable", 1, 1, 3, DownloadOptions{}, {36, 37, 38, 39, 56, 90}, {36, 37, 38, 56, 90}},
        {"packet network",
         2,
         14,
         1,
         NoOptions(),
         {20, 21, 22, 36, 91, 92, 93, 94, 20, 23, 24, 22},
         {20, 21, 22, 36, 20, 23, 24, 22}},
    };
    for (const RetypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = Make(c.options, Record(c.connection, c.from, 2));
        vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        auto link = std::make_unique<FakeLink>();
        // Nothing in the test ends this request, so StartSession leaves the session waiting on its
        // first step, and Retype runs from there.
        link->busy = true;  // the first step's request runs
        dlg->AttachLink(std::move(link), view);
        dlg->StartSession();
        ASSERT_EQ(Head(dlg->Steps()), c.before);
        // Retype has to change four places: the step list, the session record's type, the dialog's
        // type and the model's type.
        dlg->Retype(c.to);
        EXPECT_EQ(Head(dlg->Steps()), c.after);
        EXPECT_EQ(dlg->Session().loggerType, c.to);
        EXPECT_EQ(dlg->LoggerType(), c.to);
        EXPECT_EQ(model_.GetLoggerType(), c.to);
    }
}

}  // namespace
