// A dialog view without a window, for headless tests of dialog logic. Its controls come from
// the dialog's XRC template (every object named by a number, or wxID_OK / wxID_CANCEL as 1 and
// 2), with their template labels and hidden flags, so a logic that reaches a control the
// template lacks fails the test. Tests type into it, press its buttons through the logic and
// read back every state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite/dialog_logic.h"

namespace vt_test {

// Keeps every control in memory under its number, so a logic's calls can be checked afterwards.
// Each accessor goes through At, which turns a call on an unknown control into a test failure
// rather than a crash.
class FakeDialogView final : public vt::IDialogView {
public:
    // One row of a list, tree or combo. Column 0 is kept in text, and later columns are kept in
    // cells.
    struct Item {
        std::string text;
        int image = -1;
        std::intptr_t data = 0;
        vt::Rgb colour{};
        std::map<int, std::string> cells;  // columns 1 and on
        bool checked = false;
        bool bold = false;
    };
    // The state of one control. A limit of 0 means Type does not cut the text, and a selection of
    // -1 means no item is chosen.
    struct Control {
        std::string xrcClass;
        std::string text;
        bool enabled = true;
        bool shown = true;
        bool checked = false;
        int limit = 0;
        std::vector<Item> items;
        int selection = -1;
        std::string link;
        std::vector<vt::ListColumn> columns;
    };

    // The controls of res/<xrcFile>.
    static FakeDialogView FromTemplate(const std::string& xrcFile) {
        FakeDialogView view;
        std::ifstream in(std::filesystem::path(VT_SOURCE_DIR) / "res" / xrcFile);
        EXPECT_TRUE(in.good()) << "no template " << xrcFile;
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        // This only matches objects written with class before name and a word-character name, so
        // objects without a name, such as sizers, are never picked up.
        static const std::regex object(R"re(<object class="(\w+)" name="(\w+)">)re");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), object); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[2];
            // The named standard buttons map to kIdOk and kIdCancel. Any other name that starts
            // with a digit is read by stoi, so "12" becomes control 12.
            int number = name == "wxID_OK" ? vt::kIdOk : name == "wxID_CANCEL" ? vt::kIdCancel : -1;
            if (number < 0 && std::isdigit(static_cast<unsigned char>(name[0]))) number = std::stoi(name);
            // A name that is not a number, such as the dialog's own, gets no control.
            if (number < 0) continue;  // the dialog itself
            // The object's own properties run up to its first child or its end.
            const auto begin = static_cast<std::size_t>(it->position() + it->length());
            // The body ends at whichever of "<object" or "</object>" comes first. If neither is
            // found, the min is npos and substr takes the rest of the file.
            const std::string body =
                xml.substr(begin, std::min(xml.find("<object", begin), xml.find("</object>", begin)) - begin);
            Control c;
            c.xrcClass = (*it)[1];
            std::smatch m;
            // Only the first label of the body is read. Because `.` stops at a line break, a label
            // spanning lines is not taken.
            if (std::regex_search(body, m, std::regex("<label>(.*)</label>"))) c.text = Unescape(m[1]);
            c.shown = body.find("<hidden>1</hidden>") == std::string::npos;
            // A second object with the same number replaces the first.
            view.controls_[number] = c;
        }
        return view;
    }

    // The icon number each picture control shows.
    std::map<int, int> icons;

    // Adds a control by hand (views of a logic without a template).
    void Add(int number, std::string xrcClass) { controls_[number].xrcClass = std::move(xrcClass); }

    // When the control is missing, the failure is reported and the shared missing_ control is
    // returned. Writes made to it then change nothing the test reads from a real control.
    Control& At(int control) {
        auto found = controls_.find(control);
        if (found == controls_.end()) {
            ADD_FAILURE() << "the logic reached control " << control << ", which the template lacks";
            return missing_;
        }
        return found->second;
    }
    // The const overload reuses the non-const lookup so that missing controls are reported the
    // same way.
    const Control& At(int control) const { return const_cast<FakeDialogView*>(this)->At(control); }
    const std::map<int, Control>& Controls() const { return controls_; }

    // What the user does: typing respects the edit's limit, as a real edit does.
    void Type(int control, const std::string& text) {
        Control& c = At(control);
        // With a limit of 5, typing "abcdefg" leaves "abcde". SetText stores whatever the logic
        // passes and does not apply the limit.
        c.text =
            c.limit > 0 && text.size() > static_cast<std::size_t>(c.limit) ? text.substr(0, c.limit) : text;
    }

    bool HasControl(int control) const override { return controls_.count(control) != 0; }
    void SetText(int control, std::string_view text) override {
        // The caption is not a control, so it is kept apart and needs no template entry.
        if (control == vt::kDialogCaption)
            caption = text;
        else
            At(control).text = text;
    }
    std::string GetText(int control) const override {
        return control == vt::kDialogCaption ? caption : At(control).text;
    }
    void SetTextLimit(int control, int maxChars) override { At(control).limit = maxChars; }
    void Enable(int control, bool enable) override { At(control).enabled = enable; }
    bool IsEnabled(int control) const override { return At(control).enabled; }
    void Show(int control, bool show) override { At(control).shown = show; }
    bool IsShown(int control) const override { return At(control).shown; }
    void SetCheck(int control, bool checked) override { At(control).checked = checked; }
    bool GetCheck(int control) const override { return At(control).checked; }
    void ClearItems(int control) override {
        At(control).items.clear();
        // Clearing the items also drops the selection, so it never points past the list.
        At(control).selection = -1;
    }
    int AddItem(int control, std::string_view text, int image, std::intptr_t data) override {
        auto& items = At(control).items;
        // The item gets no colour, no cells and is unchecked. The answer is its index, which is
        // the count minus one.
        items.push_back({std::string(text), image, data, {}, {}, false});
        return static_cast<int>(items.size()) - 1;
    }
    int GetItemCount(int control) const override { return static_cast<int>(At(control).items.size()); }
    std::string GetItemText(int control, int index) const override {
        const auto* item = ItemAt(control, index);
        return item ? item->text : std::string();
    }
    std::intptr_t GetItemData(int control, int index) const override {
        const auto* item = ItemAt(control, index);
        return item ? item->data : 0;
    }
    void SetItemColour(int control, int index, vt::Rgb colour) override {
        // An index out of range is ignored. The const_cast is needed only because ItemAt is const.
        if (auto* item = const_cast<Item*>(ItemAt(control, index))) item->colour = colour;
    }
    void SetSelection(int control, int index) override {
        // -1 clears the selection. An index with no item leaves the selection as it was.
        if (index == -1 || ItemAt(control, index) != nullptr) At(control).selection = index;
    }
    int GetSelection(int control) const override { return At(control).selection; }
    void SetColumns(int control, std::span<const vt::ListColumn> columns) override {
        At(control).columns.assign(columns.begin(), columns.end());
    }
    void SetItemColumnText(int control, int index, int column, std::string_view text) override {
        auto* item = const_cast<Item*>(ItemAt(control, index));
        if (item == nullptr) return;
        // Column 0 is the item's own text, which GetItemText also answers.
        if (column == 0)
            item->text = text;
        else
            item->cells[column] = text;
    }
    std::string GetItemColumnText(int control, int index, int column) const override {
        const auto* item = ItemAt(control, index);
        if (item == nullptr) return {};
        if (column == 0) return item->text;
        auto found = item->cells.find(column);
        return found == item->cells.end() ? std::string() : found->second;
    }
    void SetItemChecked(int control, int index, bool checked) override {
        if (auto* item = const_cast<Item*>(ItemAt(control, index))) item->checked = checked;
    }
    bool IsItemChecked(int control, int index) const override {
        const auto* item = ItemAt(control, index);
        return item != nullptr && item->checked;
    }
    void SetItemBold(int control, int index, bool bold) override {
        if (auto* item = const_cast<Item*>(ItemAt(control, index))) item->bold = bold;
    }
    // Records the menu and answers `menuAnswer` (the command the user picks; 0: none).
    int PopupMenu(int control, std::span<const vt::MenuItem> items) override {
        // The lookup is here only so that a menu on a missing control fails the test.
        At(control);
        menus.emplace_back(items.begin(), items.end());
        return menuAnswer;
    }
    void SetFocus(int control) override {
        At(control);
        focus = control;
    }
    void SetDefaultButton(int control) override {
        At(control);
        defaultButton = control;
    }
    void SetLinkTarget(int control, std::string_view url) override { At(control).link = url; }
    void SetPicture(int control, int icon) override {
        At(control);
        icons[control] = icon;
    }
    vt::ControlRect GetControlRect(int control) const override {
        At(control);
        // The rectangle is fixed, with the control's number in its first field. Only the
        // missing-control check depends on the control.
        return {control, 0, 10, 10};
    }
    bool LoadPicture(const std::string& file) override {
        // Every request is recorded, but only files the test has put into pictures load.
        pictureRequests.push_back(file);
        return pictures.count(file) != 0;
    }
    void StartTimer(int timer, int millis) override { timers[timer] = millis; }
    void StopTimer(int timer) override { timers.erase(timer); }
    void EndDialog(int result) override {
        // Every call is kept in endings. Stopping the timers copies a dialog that closes and has
        // no timers left.
        endings.push_back(result);
        timers.clear();
    }
    // The view itself serves as the owner handle.
    void* Owner() const override { return const_cast<FakeDialogView*>(this); }

    // Only the first ending counts, so a later EndDialog does not change the result the test
    // reads.
    std::optional<int> Ended() const {
        return endings.empty() ? std::nullopt : std::optional<int>(endings.front());
    }

    std::string caption;
    std::vector<std::vector<vt::MenuItem>> menus;
    // The test sets this before the logic opens a menu, and every PopupMenu answers it.
    int menuAnswer = 0;
    int focus = -1;
    int defaultButton = -1;
    std::map<int, int> timers;
    std::vector<int> endings;
    std::set<std::string> pictures;  // files that LoadPicture finds
    std::vector<std::string> pictureRequests;

private:
    // &amp; is replaced after &lt; and &gt;, so "&amp;lt;" becomes "&lt;" and not "<". Each search
    // restarts from the start of the string.
    static std::string Unescape(std::string s) {
        for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}})
            for (std::size_t at; (at = s.find(from)) != std::string::npos;)
                s.replace(at, std::string(from).size(), to);
        return s;
    }
    // A null answer for a negative index or one past the end lets each item method ignore bad
    // indexes.
    const Item* ItemAt(int control, int index) const {
        const auto& items = At(control).items;
        return index >= 0 && index < static_cast<int>(items.size()) ? &items[index] : nullptr;
    }

    std::map<int, Control> controls_;
    // This is the sink that At answers for unknown controls, and it is shared by every such call.
    Control missing_;
};

// Records what a logic painted.
class FakePainter final : public vt::IDialogPainter {
public:
    // One text draw, with only the height, boldness and colour of its font.
    struct Text {
        int x, y;
        std::string text;
        int height;
        bool bold;
        vt::Rgb colour;
    };
    void DrawText(int x, int y, std::string_view text, const vt::FontSpec& font, vt::Rgb colour) override {
        // Each draw is appended in order, so a test can check both what was painted and in which
        // order.
        texts.push_back({x, y, std::string(text), font.height, font.bold, colour});
    }
    void DrawPicture(const std::string& file, int x, int y, const vt::ControlRect& within) override {
        pictures.push_back({file, x, y, within});
    }

    struct Picture {
        std::string file;
        int x, y;
        vt::ControlRect within;
    };
    std::vector<Text> texts;
    std::vector<Picture> pictures;
};

}  // namespace vt_test
