// The serial port of each connection type in the download and upload flows, the refused port
// index of the upload flow, and the rights of the editor's flows.
#include "editor/port_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "editor/editor_rights.h"
#include "suite/records_test_support.h"
#include "support/scratch_folder.h"

namespace {

using editor::SessionFlow;

// Each port choice holds a port index of its own (and a baud code that must not be taken).
SuiteConfigRecord ConfigWithPorts() {
    SuiteConfigRecord config;
    const std::pair<ConfigField, std::uint8_t> ports[] = {
        {SuiteConfigRecord::portChoiceA, 10},       {SuiteConfigRecord::portChoiceB, 11},
        {SuiteConfigRecord::portChoiceC, 12},       {SuiteConfigRecord::portChoiceG, 13},
        {SuiteConfigRecord::portChoiceI, 14},       {SuiteConfigRecord::portChoiceLegacyA, 20},
        {SuiteConfigRecord::portChoiceLegacyB, 21}, {SuiteConfigRecord::portChoiceLegacyC, 22},
    };
    for (auto [field, port] : ports) {
        config.Span(field)[0] = port;
        config.Span(field)[1] = 7;
    }
    return config;
}

TEST(PortChoice, PortOfEachConnectionType) {
    struct Case {
        std::uint8_t connectionType;
        std::optional<std::uint8_t> download;
        std::optional<std::uint8_t> upload;
    };
    const Case cases[] = {
        {0, 11, 11},           {1, 10, 10},    {2, 12, 12},
        {3, 10, std::nullopt},  // SMS: remote programming in the upload flow
        {4, 13, 13},           {5, 14, 14},    {6, 10, std::nullopt},  // internet
        {7, 10, 10},           {8, 10, 10},    {127, 10, 10},
        {0x80, 10, 10},  // negative as a signed byte
        {0xFD, 10, 10},        {0xFF, 10, 10},
    };
    const SuiteConfigRecord config = ConfigWithPorts();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.connectionType));
        EXPECT_EQ(editor::PortIndexFor(config, SessionFlow::Download, c.connectionType), c.download);
        EXPECT_EQ(editor::PortIndexFor(config, SessionFlow::Upload, c.connectionType), c.upload);
    }
}

TEST(PortChoice, UploadRefusesAPortIndexWithBit7) {
    const std::pair<std::uint8_t, bool> cases[] = {
        {0, false}, {31, false}, {127, false}, {128, true}, {255, true}};
    for (auto [index, refused] : cases) EXPECT_EQ(editor::PortIndexEndsUpload(index), refused) << int(index);
}

// A rights file in which the editor's module grants download and save but not upload.
TEST(EditorRights, FlowsReadTheirOwnPositionOfTheModule) {
    vt_test::ScratchFolder folder;
    std::vector<std::uint8_t> record(CUserSession::kRightsRecordSize, 0);
    const std::uint8_t flags[] = {1, 0, 1};
    std::memcpy(record.data() + CUserSession::kRightsTextSize, flags, sizeof flags);
    ASSERT_TRUE(records_test::AddRecord(folder / "vantrix.prf", CUserSession::kRightsRecordKind, 5, record));
    CUserSession session;
    ASSERT_EQ(session.LoadRights(folder.Path().c_str(), 5), 1);
    EXPECT_TRUE(editor::HasEditorRight(session, editor::EditorRight::Download));
    EXPECT_FALSE(editor::HasEditorRight(session, editor::EditorRight::Upload));
    EXPECT_TRUE(editor::HasEditorRight(session, editor::EditorRight::SaveStoredConfig));
}

}  // namespace
