/*
 * Drives two dialogs through the vt dialog logic: the splash, which also serves as the logon and
 * the About box, and the technical-support box. The splash's use comes from flags set before it
 * runs and is settled in OnInitDialog. That step fills the edits from the session and the command
 * line and may try a logon at once. OnOK checks the user against the session's password file and
 * writes the found user back into the session. The close timer or Cancel ends the plain splash.
 * Both dialogs paint their titles by hand and draw the splash picture when it loads.
 */
#include "shell/splash_dialog.h"

#include <array>

#include "platform/le_bytes.h"
#include "platform/services.h"
#include "sharedfiles/retry_file.h"
#include "suite/shared_helpers.h"
#include "suite/user_session.h"
#include "suite/word_table.h"

namespace {

// Each control id is paired with the word number that labels it; both dialogs use word 89 for
// their footers.
constexpr vt::ControlWord kSplashWords[] = {
    {CSplashDlg::kFooter, 89},
    {CSplashDlg::kNameLabel, 92},
    {CSplashDlg::kPasswordLabel, 93},
    {CSplashDlg::kPathLabel, 94},
};

constexpr vt::ControlWord kSupportWords[] = {
    {CTechSupportDlg::kFooter, 89},
    {1044, 621},
    {1045, 622},
    {1046, 623},
    {1047, 624},
    {1048, 625},
    {1049, 626},
};

// The link targets of the support dialog: the word itself, or "mailto:" and the word.
struct LinkTarget {
    int control;
    int word;
    const char* prefix;
};
// The web link takes its word as it is; the two mail links get "mailto:" in front of theirs.
constexpr LinkTarget kLinks[] = {{1047, 624, ""}, {1048, 625, "mailto:"}, {1049, 626, "mailto:"}};

// Shown when the user is found but the password does not match.
constexpr int kWrongPasswordWord = 535;
// The message of each FindUser failure.
constexpr std::array<std::pair<int, int>, 5> kFindUserWords = {{
    {CUserSession::kUserNotFound, 536},
    {CUserSession::kCannotOpen, 537},
    {CUserSession::kShortHeader, 538},
    {CUserSession::kWrongHeader, 539},
    {CUserSession::kNoPasswordFile, 540},
}};

constexpr vt::FontSpec kTitleFont{"Arial", 30, true};
constexpr vt::FontSpec kSecondFont{"Arial", 18, false};
constexpr vt::FontSpec kThirdFont{"Arial", 16, false};
constexpr vt::Rgb kWhite{255, 255, 255};
constexpr vt::Rgb kBlack{0, 0, 0};
// How far the picture is drawn in from its frame's corner, on both axes.
constexpr int kPictureInset = 16;

// Keeps at most max characters and leaves shorter text unchanged, so an 80-character name cut to
// 41 keeps its first 41.
std::string Cut(std::string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// The NUL-terminated text of a record field.
std::string Field(const password_file::Record& r, std::size_t offset, std::size_t size) {
    // Stops at the first NUL; a field without one yields all size bytes.
    const char* p = reinterpret_cast<const char*>(r.data() + offset);
    std::size_t n = 0;
    while (n < size && p[n] != '\0') ++n;
    return std::string(p, n);
}

// The picture inside its frame's place, so that a picture larger than the place never covers
// the title beside it.
void PaintPicture(vt::IDialogView& view, vt::IDialogPainter& painter, int frame) {
    const vt::ControlRect r = view.GetControlRect(frame);
    // A frame whose corner is at (10,20) gets its picture drawn from (26,36).
    painter.DrawPicture(CSplashDlg::kPicture, r.x + kPictureInset, r.y + kPictureInset, r);
}

}  // namespace

CSplashDlg::CSplashDlg(std::string title1, std::string title2, std::string title3, CUserSession& session)
    : titles_{std::move(title1), std::move(title2), std::move(title3)}, session_(session) {
    // Name and password start from what the session already holds, and stay empty when it answers
    // null.
    if (const char* name = session.GetUserName()) name_ = name;
    if (const char* password = session.GetPassword()) password_ = password;
}

std::span<const vt::ControlWord> CSplashDlg::ControlWords() const {
    return kSplashWords;
}

void CSplashDlg::AddVersionLine(std::optional<std::string> name, std::optional<std::string> value) {
    versionLines_.emplace_back(std::move(name), std::move(value));
}

int CSplashDlg::RunStartup(void* owner) {
    // Only this entry sets startup_; without it OnInitDialog neither decides on a logon nor starts
    // the close timer.
    startup_ = true;
    return vt::Ui().RunDialog(owner, *this);
}

bool CSplashDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(kNameEdit, name_);
    view.SetText(kPasswordEdit, password_);
    view.SetText(kPathEdit, logonPath_);
    view.Show(kAnimation, false);
    picture_ = view.LoadPicture(kPicture);
    // Once the picture loads, the frame control is hidden and OnPaint draws the picture in its
    // place.
    if (picture_) view.Show(kPictureFrame, false);

    if (startup_) {
        // The decision goes back to the session as 1 or 0; the close timer runs only when no logon
        // is asked, so a logon waits for the user.
        logonAsked_ = IsLogonRequired();
        session_.SetLogonRequired(logonAsked_ ? 1 : 0);
        if (!logonAsked_) view.StartTimer(kCloseTimer, closeMillis_);
    }
    bool focusSet = false;
    if (logonAsked_) {
        // Only outside the About use is OK shown and made the default.
        if (!about_) {
            view.Show(vt::kIdOk, true);
            view.SetDefaultButton(vt::kIdOk);
        }
        view.SetTextLimit(kNameEdit, kNameLimit);
        view.SetTextLimit(kPasswordEdit, kPasswordLimit);
        view.SetTextLimit(kPathEdit, kPathLimit);
        for (int edit : {kNameEdit, kPasswordEdit, kPathEdit}) view.Show(edit, true);
        if (!about_) {
            view.SetFocus(kNameEdit);
            focusSet = true;
            // The C strings point into arguments_, a member that outlives the call; a name or
            // password found there replaces the stored one, and either one triggers a logon
            // attempt at once.
            std::vector<const char*> args;
            for (const std::string& a : arguments_) args.push_back(a.c_str());
            const char* name = nullptr;
            const char* password = nullptr;
            session_.ParseLogonArguments(args.data(), static_cast<int>(args.size()), &name, &password);
            if (name != nullptr) name_ = name;
            if (password != nullptr) password_ = password;
            if (name != nullptr) view.SetText(kNameEdit, name_);
            if (password != nullptr) view.SetText(kPasswordEdit, password_);
            if (name != nullptr || password != nullptr) OnOK(view);
        }
    } else {
        for (int label : {kNameLabel, kPasswordLabel, kPathLabel}) view.Show(label, false);
    }
    // Each line is its name, then a tab and the value when there is one, then CRLF: name "Build"
    // with value "7" gives "Build\t7\r\n"; a missing name gives an empty start.
    if (about_ && !versionLines_.empty()) {
        std::string lines;
        for (const auto& [name, value] : versionLines_) {
            lines += name.value_or("");
            if (value) lines += "\t" + *value;
            lines += "\r\n";
        }
        view.SetText(kVersionEdit, lines);
        view.Show(kVersionEdit, true);
    } else {
        view.Show(kVersionEdit, false);
    }
    // When both a name and a password are already known, the logon is tried without waiting for
    // the user.
    if (logonAsked_ && !name_.empty() && !password_.empty()) OnOK(view);
    // Answers false exactly when focus was set to the name edit here.
    return !focusSet;
}

// A logon failure is an error like any other: the program's error box, with its title.
void CSplashDlg::ShowLogonMessage(vt::IDialogView& view, int word) {
    ShowErrorBox(view.Owner(), "%s", WordText(word).c_str());
}

void CSplashDlg::OnOK(vt::IDialogView& view) {
    // Without a logon, OK just closes the splash.
    if (!logonAsked_) return view.EndDialog(vt::kIdOk);
    // A logon that succeeded has ended the dialog; a second OK (the opening may run it twice)
    // must not end it again.
    if (loggedOn_) return;
    // Each text is cut one below its edit limit: 41, 49 and 259 against 42, 50 and 260.
    const std::string name = Cut(view.GetText(kNameEdit), kNameRead);
    const std::string password = Cut(view.GetText(kPasswordEdit), kPasswordRead);
    const std::string path = Cut(view.GetText(kPathEdit), kPathRead);
    // An empty name or password leaves the dialog open with no message.
    if (name.empty() || password.empty()) return;

    password_file::Record user{}, group{};
    const int code = session_.FindUser(path.c_str(), name.c_str(), user, group);
    // The number is read before the result is checked; the record starts zeroed, so a lookup that
    // leaves it untouched gives 0.
    userNumber_ = user[password_file::kUserNumber];
    if (code == CUserSession::kUserFound) {
        // A wrong password shows its message and keeps the dialog open, with nothing written to
        // the session.
        if (!CheckUserPassword(user, password.c_str())) return ShowLogonMessage(view, kWrongPasswordWord);
        session_.SetUserName(name.c_str());
        session_.SetPassword(password.c_str());
        session_.SetUserText1(Field(user, password_file::kText1, password_file::kTextSize).c_str());
        session_.SetUserText2(Field(user, password_file::kText2, password_file::kTextSize).c_str());
        // The user's class, the 32-bit little-endian value read from the record and the group
        // record become the session's current user.
        session_.SetCurrentUser(user[password_file::kUserClass], vt::le::I32(user, password_file::kUserValue),
                                group.data());
        session_.LoadDatabaseList(path.c_str());
        // The typed values are kept only after a match, so GetLogonPath reports the path that
        // worked.
        name_ = name;
        password_ = password;
        logonPath_ = path;
        loggedOn_ = true;
        return view.EndDialog(vt::kIdOk);
    }
    // A code with no entry in the table ends OnOK silently and leaves the dialog open.
    for (auto [failure, word] : kFindUserWords)
        if (failure == code) return ShowLogonMessage(view, word);
}

void CSplashDlg::OnCancel(vt::IDialogView& view) {
    // Cancel answers IDCANCEL only when a logon was asked; closing the plain splash or the About
    // box counts as OK.
    view.EndDialog(logonAsked_ ? vt::kIdCancel : vt::kIdOk);
}

void CSplashDlg::OnTimer(vt::IDialogView& view, int timer) {
    // Only the close timer ends the dialog, and it was started only for a start-up without a
    // logon.
    if (timer == kCloseTimer) view.EndDialog(vt::kIdOk);
}

void CSplashDlg::OnPaint(vt::IDialogView& view, vt::IDialogPainter& painter) {
    const int x = view.GetControlRect(kTitleAnchor).x;
    // Every title starts at the anchor control's x; the first is drawn in white and again in black
    // one pixel up and left, which leaves a white edge below and to the right.
    painter.DrawText(x, 6, titles_[0], kTitleFont, kWhite);
    painter.DrawText(x - 1, 5, titles_[0], kTitleFont, kBlack);
    painter.DrawText(x - 1, 35, titles_[1], kSecondFont, kBlack);
    painter.DrawText(x - 1, 55, titles_[2], kThirdFont, kBlack);
    if (picture_) PaintPicture(view, painter, kPictureFrame);
}

CTechSupportDlg::CTechSupportDlg() {
    CRetryFile file;
    std::string line;
    // When the file cannot be opened (answer 0), the support text stays empty.
    if (file.OpenWithRetry(kSupportFile, CRetryFile::modeRead | CRetryFile::typeText) == 0) return;
    while (file.ReadString(line)) {
        // The reader takes at most this many characters a line; the rest is the next line.
        std::size_t at = 0;
        // A 600-character line gives pieces of 254, 254 and 92, each with its own CR and LF
        // removed and CRLF added; an empty line still gives one empty piece.
        do {
            std::string part = line.substr(at, kMaxLineChars);
            std::erase_if(part, [](char c) { return c == '\r' || c == '\n'; });
            supportText_ += part + "\r\n";
            at += kMaxLineChars;
        } while (at < line.size());
    }
}

std::span<const vt::ControlWord> CTechSupportDlg::ControlWords() const {
    return kSupportWords;
}

bool CTechSupportDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(kSupportText, supportText_);
    view.Show(kAnimation, false);
    // Each link target is built from the same word as its label in kSupportWords (1047 to 1049 use
    // words 624 to 626).
    for (const LinkTarget& link : kLinks) view.SetLinkTarget(link.control, link.prefix + WordText(link.word));
    picture_ = view.LoadPicture(CSplashDlg::kPicture);
    if (picture_) view.Show(kPictureFrame, false);
    return true;
}

void CTechSupportDlg::OnPaint(vt::IDialogView& view, vt::IDialogPainter& painter) {
    const int x = view.GetControlRect(kSupportText).x;
    // Word 109 is drawn as the title with the same white-then-black offset as the splash, one
    // pixel further left.
    const std::string title = WordText(109);
    painter.DrawText(x - 1, 6, title, kTitleFont, kWhite);
    painter.DrawText(x - 2, 5, title, kTitleFont, kBlack);
    if (picture_) PaintPicture(view, painter, kPictureFrame);
}
