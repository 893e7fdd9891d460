// Dialog 118 in its three uses: the splash at start-up (closing by itself), the logon asked at
// start-up when the suite's password file requires one, and the About box with its version
// lines. The typed password is checked against the password file's hash through the user
// session; it is never logged or shown (its edit masks it, the messages never hold it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "suite/dialog_logic.h"

class CUserSession;

class CSplashDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kPictureFrame = 1052,
        kAnimation = 119,
        kFooter = 1085,
        kNameLabel = 1091,
        kPasswordLabel = 1092,
        kPathLabel = 1093,
        kNameEdit = 1082,
        kPasswordEdit = 1083,
        kPathEdit = 1084,
        kVersionEdit = 1043,
        kTitleAnchor = 1086,
    };
    static constexpr int kCloseTimer = 0;
    static constexpr int kDefaultCloseMillis = 3000;
    static constexpr int kShortCloseMillis = 400;
    // What the edits take and what the logon reads of them.
    static constexpr int kNameLimit = 42;
    static constexpr int kPasswordLimit = 50;
    static constexpr int kPathLimit = 260;
    static constexpr std::size_t kNameRead = 41;
    static constexpr std::size_t kPasswordRead = 49;
    static constexpr std::size_t kPathRead = 259;
    static constexpr const char* kPicture = "splash.bmp";

    CSplashDlg(std::string title1, std::string title2, std::string title3, CUserSession& session);

    const char* TemplateName() const override { return "dialog118"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    void SetLogonPath(std::string path) { logonPath_ = std::move(path); }
    void SetCloseTime(int millis) { closeMillis_ = millis; }
    void SetAboutMode() { about_ = true; }
    // The program's command line, its name first, for "username=" and "password=".
    void SetCommandLine(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    void AddVersionLine(std::optional<std::string> name, std::optional<std::string> value);
    // Sets the start-up use and runs the dialog modally over `owner`; answers IDOK (1) or
    // IDCANCEL (2).
    int RunStartup(void* owner);

    bool IsLogonAsked() const { return logonAsked_; }
    const std::string& GetLogonPath() const { return logonPath_; }
    std::uint8_t GetUserNumber() const { return userNumber_; }
    int CloseTime() const { return closeMillis_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnTimer(vt::IDialogView& view, int timer) override;
    void OnPaint(vt::IDialogView& view, vt::IDialogPainter& painter) override;

private:
    void ShowLogonMessage(vt::IDialogView& view, int word);

    std::string titles_[3];
    CUserSession& session_;
    std::string name_;
    std::string password_;
    std::string logonPath_;
    int closeMillis_ = kDefaultCloseMillis;
    bool startup_ = false;
    bool logonAsked_ = false;
    bool loggedOn_ = false;
    bool about_ = false;
    bool picture_ = false;
    std::uint8_t userNumber_ = 0;
    std::vector<std::string> arguments_;
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> versionLines_;
};

// Dialog 1040: the technical-support text from "techsprt.txt" and the contact links.
class CTechSupportDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kPictureFrame = 1050,
        kAnimation = 1041,
        kFooter = 1042,
        kSupportText = 1043,
        kLinkFrame = 1051,
        kLabel1 = 1044,
        kLink1 = 1047,
    };
    static constexpr const char* kSupportFile = "techsprt.txt";
    static constexpr std::size_t kMaxLineChars = 254;

    // Reads the support text from the working folder.
    CTechSupportDlg();

    const char* TemplateName() const override { return "dialog1040"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const std::string& SupportText() const { return supportText_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnPaint(vt::IDialogView& view, vt::IDialogPainter& painter) override;

private:
    std::string supportText_;
    bool picture_ = false;
};
