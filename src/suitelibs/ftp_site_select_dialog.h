// The FTP-site chooser of the configuration library: the sites of the suite's FTP site list
// that have a host, each shown with its remote folder and web upload address (never its
// password); the answer is the row of the list that the user chose.
#pragma once

#include <string>

#include "suite/dialog_logic.h"

class CFtpSiteList;
struct FtpSite;

class CFtpSiteSelectDlg final : public vt::CDialogLogic {
public:
    enum : int { kSiteList = 2401, kListLabel = 2402 };

    explicit CFtpSiteSelectDlg(const CFtpSiteList& sites);

    const char* TemplateName() const override { return "suitelib_ftplist"; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // The row chosen (0 to 19), or -1.
    int ChosenRow() const { return chosen_; }

    // The text of a site in the list.
    static std::string SiteText(const FtpSite& site);

private:
    const CFtpSiteList& sites_;
    int chosen_ = -1;
};
