/*
 * Fills a list with the FTP sites that have a host, and each item carries its row in the site
 * list. OK stays disabled until an item is selected. OK or a double click records that row; Cancel
 * records -1.
 */
#include "suitelibs/ftp_site_select_dialog.h"

#include <cstring>

#include "suite/ftp_site_list.h"

namespace {

std::string FieldText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

}  // namespace

CFtpSiteSelectDlg::CFtpSiteSelectDlg(const CFtpSiteList& sites) : sites_(sites) {}

// A site with host h, folder f and address u reads "h /f  u"; an empty folder or address leaves
// its part out.
std::string CFtpSiteSelectDlg::SiteText(const FtpSite& site) {
    std::string text = FieldText(site.host, sizeof site.host);
    if (const std::string folder = FieldText(site.remoteFolder, sizeof site.remoteFolder); !folder.empty())
        text += " /" + folder;
    if (const std::string url = FieldText(site.baseUrl, sizeof site.baseUrl); !url.empty())
        text += "  " + url;
    return text;
}

bool CFtpSiteSelectDlg::OnInitDialog(vt::IDialogView& view) {
    view.ClearItems(kSiteList);
    for (int row = 0; row < CFtpSiteList::kSiteCount; ++row)
        if (sites_[row].host[0] != '\0') view.AddItem(kSiteList, SiteText(sites_[row]), -1, row);
    view.Enable(vt::kIdOk, false);
    return true;
}

void CFtpSiteSelectDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control != kSiteList) return;
    if (event == vt::ControlEvent::SelectionChanged)
        view.Enable(vt::kIdOk, view.GetSelection(kSiteList) >= 0);
    if (event == vt::ControlEvent::DoubleClicked) OnOK(view);
}

void CFtpSiteSelectDlg::OnOK(vt::IDialogView& view) {
    const int selected = view.GetSelection(kSiteList);
    if (selected < 0) return;
    chosen_ = static_cast<int>(view.GetItemData(kSiteList, selected));
    view.EndDialog(vt::kIdOk);
}

void CFtpSiteSelectDlg::OnCancel(vt::IDialogView& view) {
    chosen_ = -1;
    view.EndDialog(vt::kIdCancel);
}
