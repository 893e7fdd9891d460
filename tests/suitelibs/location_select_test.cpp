// The zone and location chooser over a logger database: the catalog read in one pass (deleted
// entries skipped, a repeated key counted once at its first live entry, keys found without
// regard to case), zones named by the office names, locations named by their records (an older
// layout upgraded), and the site chosen handed back whole, with and without zones.
#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "suite/logger_setup_record.h"
#include "suite/logger_type_table.h"
#include "suite/office_names.h"
#include "suitelibs/location_select_dialog.h"
#include "suitelibs/location_select_model.h"
#include "suitelibs/logger_db_catalog.h"
#include "suitelibs/suite_lib_fixture.h"
#include "suitelibs/suite_libraries.h"

namespace {

using suitelibtest::Bytes;
using suitelibtest::TaggedImage;
using suitelibtest::TextData;
using L = CLocationSelectDlg;
using Rec = LoggerSetupRecord;

// The polling name's absolute offset in a current-layout record: the polling group's offset plus
// the name's offset within that group.
constexpr std::size_t kNameAt = Rec::kPollingGroup + Rec::kPollingName;

// A current-layout record with a logger type and a name for the polling program.
Bytes SiteRecord(std::uint8_t type, std::string_view name) {
    // The rest of the record stays zero; only the type code and the 20-byte name matter to the
    // catalog and the lists.
    Bytes r(Rec::kSize, 0);
    r[Rec::kTypeCode] = type;
    vt::le::PutText(r, kNameAt, 20, name);
    return r;
}

// Fixture for the location tests. `WriteSuite` writes a configuration, a logger store and an
// office-name table into one data folder, then loads the configuration and the office names from
// it.
class LocationSelectTest : public suitelibtest::SuiteLibTest {
protected:
    void WriteSuite(std::uint8_t locationsOnly) {
        data_ = Folder("data");
        Bytes g81(16, 0);
        // The first byte of group 81 selects the mode: 0 lists zones and then their locations, 1
        // hides the zone list and lists every location.
        g81[0] = locationsOnly;
        WriteConfig(TaggedImage().Record(64, 0, TextData("\x01" + data_, 150)).Record(64, 81, g81));
        // A store of layout 3.10, which the catalog reports as version 310.
        rectest::StoreWriter store(3.10f, 4, 3);
        // Entries in store order: AB12009 is marked deleted; ab12001 and AB12001 are one key in
        // different case; _XY9002 is placed in file 1, which the catalog reports as `fileNumber`
        // 1.
        store.Record("CD34001", SiteRecord(8, "Hill tank"))
            .Record("AB12009", SiteRecord(56, "Removed"), 0, true)
            .Record("AB12007", SiteRecord(56, "Bridge street"))
            .Record("ab12001", SiteRecord(57, "Mill lane"))
            .Record("AB12001", SiteRecord(8, "Second copy"))
            .Record("_XY9002", SiteRecord(56, "Far pump"), 1);
        store.Write(data_);
        Bytes offices(COfficeNames::kTableSize, 0);
        // Office entries are 60 bytes apart: a 10-byte code, then a 50-byte name. "ab12" names
        // zone AB12 in the lists despite its case, and CD34 has no entry, so it is listed bare.
        vt::le::PutText(offices, 0, 10, "ab12");
        vt::le::PutText(offices, 10, 50, "North office");
        vt::le::PutText(offices, 60, 10, "XY9");
        vt::le::PutText(offices, 70, 50, "Coast office");
        vt_test::WriteFile(data_ + "/officena.mes", TaggedImage().Record(65, 0, offices).Finish());
        config_ = LoadConfig();
        // The office names are read from the data folder after the table has been written there.
        offices_ = std::make_unique<COfficeNames>(data_.c_str());
    }
    int Select(LocationChoice* choice) {
        // `flags` starts at 0, and every selection is expected to leave it at 0. An answer of 1
        // means a site was chosen; 0 means it was not.
        std::int32_t flags = 0;
        const int answer = TarrowDLLViewLocationSelect(nullptr, nullptr, "Pick a site", config_.get(),
                                                       nullptr, offices_.get(), 0, &flags, choice);
        EXPECT_EQ(flags, 0);
        return answer;
    }
    // Collects the texts of a list's items in their order.
    static std::vector<std::string> Texts(const vt_test::FakeDialogView& view, int control) {
        std::vector<std::string> out;
        for (const auto& item : view.At(control).items) out.push_back(item.text);
        return out;
    }

    std::string data_;
    std::unique_ptr<CSuiteConfig> config_;
    std::unique_ptr<COfficeNames> offices_;
};

TEST_F(LocationSelectTest, CatalogReadsTheLiveEntriesOnce) {
    WriteSuite(0);
    CLoggerDbCatalog catalog(data_);
    ASSERT_TRUE(catalog.Valid());
    EXPECT_EQ(catalog.Version(), 310);
    std::vector<std::string> keys;
    for (const auto& e : catalog.Entries()) keys.push_back(e.key);
    // Store order is kept. The deleted AB12009 is skipped, and the two spellings of AB12001 appear
    // once, at the place of the first live one.
    EXPECT_EQ(keys, (std::vector<std::string>{"CD34001", "AB12007", "AB12001", "_XY9002"}));

    // The lookup ignores case, so the mixed-case "Ab12001" finds the entry.
    const CLoggerDbCatalog::Entry* first = catalog.Find("Ab12001");
    ASSERT_NE(first, nullptr);
    Rec record;
    ASSERT_EQ(catalog.ReadSetup(*first, record, LoggerSetupDefaults{}), 0);
    // The record read is "Mill lane", written under "ab12001", not "Second copy" written later
    // under "AB12001".
    EXPECT_EQ(vt::le::Text(record.bytes, kNameAt, 20), "Mill lane") << "the first live entry of the key";
    EXPECT_EQ(catalog.Find("AB12009"), nullptr) << "deleted";
    const CLoggerDbCatalog::Entry* far = catalog.Find("_xy9002");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->fileNumber, 1);
    ASSERT_EQ(catalog.ReadSetup(*far, record, LoggerSetupDefaults{}), 0);
    EXPECT_EQ(vt::le::Text(record.bytes, kNameAt, 20), "Far pump");

    // A folder without a store gives an invalid catalog with no entries, not an error.
    EXPECT_FALSE(CLoggerDbCatalog(Folder("empty")).Valid());
    EXPECT_TRUE(CLoggerDbCatalog(Folder("empty")).Entries().empty());
}

TEST_F(LocationSelectTest, ZonesAndLocationsAreListedAndTheChosenSiteHandedBack) {
    WriteSuite(0);
    LocationChoice choice;
    user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        EXPECT_EQ(view.caption, "Pick a site");
        // A zone is the first four characters of a key, followed by two spaces and its office name
        // when one is known.
        EXPECT_EQ(Texts(view, L::kZoneList),
                  (std::vector<std::string>{"AB12  North office", "CD34", "_XY9  Coast office"}));
        // The first zone starts selected, so AB12's locations are listed at once, in id order,
        // although 007 was stored before 001.
        EXPECT_EQ(view.GetSelection(L::kZoneList), 0);
        EXPECT_EQ(Texts(view, L::kLocationList),
                  (std::vector<std::string>{"001  Mill lane", "007  Bridge street"}));
        // The image comes from the first live entry's type code, 57, not from the duplicate's 8.
        EXPECT_EQ(view.At(L::kLocationList).items[0].image, GetLoggerTypeImage(57, true));
        EXPECT_EQ(view.At(L::kLocationList).items[1].image, GetLoggerTypeImage(56, true));
        // OK stays disabled until a location is selected.
        EXPECT_FALSE(view.IsEnabled(vt::kIdOk));

        view.SetSelection(L::kZoneList, 2);
        // Choosing zone item 2 (_XY9) refills the location list with that zone's only site, whose
        // id is "002".
        logic.OnCommand(view, L::kZoneList, vt::ControlEvent::SelectionChanged);
        EXPECT_EQ(Texts(view, L::kLocationList), (std::vector<std::string>{"002  Far pump"}));
        view.SetSelection(L::kLocationList, 0);
        logic.OnCommand(view, L::kLocationList, vt::ControlEvent::SelectionChanged);
        EXPECT_TRUE(view.IsEnabled(vt::kIdOk));
        logic.OnOK(view);
    };
    // `zoneText` holds the office name without the id, and `locationText` holds the record's name.
    ASSERT_EQ(Select(&choice), 1);
    EXPECT_EQ(choice.zoneId, "_XY9");
    EXPECT_EQ(choice.zoneText, "Coast office");
    EXPECT_EQ(choice.locationId, "002");
    EXPECT_EQ(choice.locationText, "Far pump");
}

TEST_F(LocationSelectTest, WithoutZonesEveryLocationIsListedAndKeepsItsZone) {
    WriteSuite(1);
    LocationChoice choice;
    user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        // In the locations-only mode, the zone list and its label are hidden.
        EXPECT_FALSE(view.IsShown(L::kZoneList));
        EXPECT_FALSE(view.IsShown(L::kZoneLabel));
        // Locations are listed by id, with both "001" sites shown, each from its own zone.
        EXPECT_EQ(Texts(view, L::kLocationList),
                  (std::vector<std::string>{"001  Mill lane", "001  Hill tank", "002  Far pump",
                                            "007  Bridge street"}));
        view.SetSelection(L::kLocationList, 1);
        // Item 1 is Hill tank of zone CD34; a double click alone ends the dialog with answer 1.
        logic.OnCommand(view, L::kLocationList, vt::ControlEvent::DoubleClicked);
    };
    ASSERT_EQ(Select(&choice), 1);
    EXPECT_EQ(choice.zoneId, "CD34");
    EXPECT_EQ(choice.locationId, "001");
    EXPECT_EQ(choice.locationText, "Hill tank");
    // CD34 has no office name, so the zone text handed back is empty.
    EXPECT_EQ(choice.zoneText, "");
}

TEST_F(LocationSelectTest, CancelOrAnEmptyStoreLeavesTheChoiceAlone) {
    WriteSuite(0);
    // Non-empty values that must survive a cancelled or empty selection unchanged.
    const LocationChoice untouched{"Z", "zone", "L", "location"};
    LocationChoice choice = untouched;
    user_ = [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        view.SetSelection(L::kLocationList, 1);
        logic.OnCancel(view);
    };
    // Cancel answers 0 even though a location was selected first.
    EXPECT_EQ(Select(&choice), 0);

    // A data folder without a store: empty lists, OK does nothing.
    Bytes g0 = TextData("\x01" + Folder("empty"), 150);
    // The configuration is rewritten to name a folder without a store, then reloaded so the next
    // selection uses it.
    WriteConfig(TaggedImage().Record(64, 0, g0));
    config_ = LoadConfig();
    user_ = [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        EXPECT_EQ(view.GetItemCount(L::kZoneList), 0);
        EXPECT_EQ(view.GetItemCount(L::kLocationList), 0);
        logic.OnOK(view);
        // With empty lists, OK does not end the dialog; only Cancel can.
        EXPECT_FALSE(view.Ended());
        logic.OnCancel(view);
    };
    EXPECT_EQ(Select(&choice), 0);
    // Both selections answered 0, and neither wrote to `choice`.
    EXPECT_EQ(choice.zoneId, untouched.zoneId);
    EXPECT_EQ(choice.locationText, untouched.locationText);
}

TEST_F(LocationSelectTest, AnOlderLayoutIsNamedFromItsUpgradedRecord) {
    data_ = Folder("old");
    // In layout 2.50, the polling group starts at 3536, so the name lies at that offset plus the
    // name's offset within the group.
    const std::size_t oldNameAt = 3536 + Rec::kPollingName;  // the polling group of layout 250
    Bytes old(6946, 0);
    // In this older record, the type code is its first byte; `typeCode` 8 below shows it was
    // carried over by the upgrade.
    old[0] = 8;
    vt::le::PutText(old, oldNameAt, 20, "Old reservoir");
    // A one-entry store of layout 2.50, whose record is 6946 bytes long.
    rectest::StoreWriter(2.50f, 4, 3).Record("AB12005", old).Write(data_);
    CLoggerDbCatalog catalog(data_);
    CLocationSelectModel model(catalog, true, nullptr);
    ASSERT_EQ(model.Zones().size(), 1u);
    // No office names were given, so the single zone AB12 has empty text.
    EXPECT_EQ(model.Zones()[0].zoneText, "");
    // `SiteIndex(0, 0)` is the first location of the first zone; `read` shows its record was read
    // and upgraded.
    const LocationDetails& d = model.Details(model.SiteIndex(0, 0));
    EXPECT_TRUE(d.read);
    EXPECT_EQ(d.typeCode, 8);
    EXPECT_EQ(d.name, "Old reservoir");
}

}  // namespace
