// The alarm report of the editor: a tab control with up to three list pages over the report
// data that the download put into the editor's model (the exceedance records, and per channel
// the min/max entries and the occurrences of the last 32 days), with a channel combo for the
// two pages kept per channel. Nothing here changes the model.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "suite/dialog_logic.h"

class CAlarmConfig;
class CTypeImageList;

// The list pages in the order of their tabs; the value is the tab's item data.
enum class ReportKind : int { Exceedances = 0, MinMax = 1, Occurrences = 2 };
inline constexpr int kReportKinds = 3;

// One list page: a report list that fills itself at initialisation.
class CReportListPage : public vt::CDialogLogic {
public:
    // A column: header word and width in tenths of a twelfth of the list's width.
    struct Column {
        int word;
        int tenths;
    };

    CReportListPage(CAlarmConfig& model, const CTypeImageList* images, ReportKind kind);

    ReportKind Kind() const { return kind_; }
    int List() const;

    const CTypeImageList* ItemImages(int control) const override;
    // The columns, then the rows (channel 0 for the pages kept per channel).
    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

protected:
    virtual std::span<const Column> Columns() const = 0;
    virtual void FillRows(vt::IDialogView& view) = 0;

    CAlarmConfig& model_;

private:
    const CTypeImageList* images_;
    ReportKind kind_;
};

// Template 204: one row per exceedance record, in record order.
class CReportExceedancesPage final : public CReportListPage {
public:
    enum : int { kList = 1004 };
    static constexpr int kRowImage = 59;

    CReportExceedancesPage(CAlarmConfig& model, const CTypeImageList* images)
        : CReportListPage(model, images, ReportKind::Exceedances) {}
    const char* TemplateName() const override { return "dialog204"; }

protected:
    std::span<const Column> Columns() const override;
    void FillRows(vt::IDialogView& view) override;
};

// Template 203: a channel's min/max entries, one row per report day.
class CReportMinMaxPage final : public CReportListPage {
public:
    enum : int { kList = 1006 };
    static constexpr int kRowImage = 63;

    CReportMinMaxPage(CAlarmConfig& model, const CTypeImageList* images)
        : CReportListPage(model, images, ReportKind::MinMax) {}
    const char* TemplateName() const override { return "dialog203"; }
    void FillList(vt::IDialogView& view, int channel);

protected:
    std::span<const Column> Columns() const override;
    void FillRows(vt::IDialogView& view) override { FillList(view, 0); }
};

// Template 202: a channel's occurrences, one row per report day.
class CReportOccurrencesPage final : public CReportListPage {
public:
    enum : int { kList = 1005 };
    static constexpr int kRowImage = 64;

    CReportOccurrencesPage(CAlarmConfig& model, const CTypeImageList* images)
        : CReportListPage(model, images, ReportKind::Occurrences) {}
    const char* TemplateName() const override { return "dialog202"; }
    void FillList(vt::IDialogView& view, int channel);

protected:
    std::span<const Column> Columns() const override;
    void FillRows(vt::IDialogView& view) override { FillList(view, 0); }
};

// The window side of the report page: makes the views of its list pages.
class IReportPageHost {
public:
    virtual ~IReportPageHost() = default;
    // Creates and initialises the view of `page` inside tab `tab` of the tab control, hidden;
    // null when it cannot be made.
    virtual vt::IDialogView* CreateSubPage(CReportListPage& page, int tab) = 0;
    virtual void ShowSubPage(vt::IDialogView& page, bool show) = 0;
};

// Template 130: the report page itself.
class CAlarmReportPage final : public vt::CDialogLogic {
public:
    enum : int { kChannelLabel = 1145, kChannelCombo = 1002, kUnitLabel = 1033, kTabs = 1003 };
    static constexpr int kChannelWord = 943;
    static constexpr int kHelpContext = 7;

    // Whether the editor shows the report: a report was asked for with the download and the
    // model knows its site (zone and location id).
    static bool Wanted(const CAlarmConfig& model, bool reportAsked);
    // Which list pages a logger has besides the exceedances.
    static bool HasMinMaxPage(const CAlarmConfig& model);
    static bool HasOccurrencesPage(const CAlarmConfig& model);

    // The list pages are made here; `host` makes their views at initialisation.
    CAlarmReportPage(CAlarmConfig& model, const CTypeImageList* images, IReportPageHost& host);
    ~CAlarmReportPage() override;

    const char* TemplateName() const override { return "dialog130"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

    ReportKind CurrentKind() const { return current_; }
    int Channel() const { return channel_; }
    // The list page of a kind and its view; null when the logger has no such page (or, for
    // the view, before initialisation).
    CReportListPage* Page(ReportKind kind) const;
    vt::IDialogView* PageView(ReportKind kind) const;

private:
    void CreateSubPage(vt::IDialogView& view, ReportKind kind);
    void ShowSubPage(vt::IDialogView& view);
    void ChangeChannel(vt::IDialogView& view);

    CAlarmConfig& model_;
    const CTypeImageList* images_;
    IReportPageHost& host_;
    std::unique_ptr<CReportExceedancesPage> exceedances_;
    std::unique_ptr<CReportMinMaxPage> minMax_;
    std::unique_ptr<CReportOccurrencesPage> occurrences_;
    std::array<vt::IDialogView*, kReportKinds> views_{};
    ReportKind current_ = ReportKind::Exceedances;
    int channel_ = 0;
};
