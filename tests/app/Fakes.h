// Recording stand-ins for the form and the desktop.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "platform/Form.h"

namespace velmo {
// Readable test output for texts (GBK bytes shown as UTF-8).
inline void PrintTo(const Text& t, std::ostream* os) { *os << '"' << Utf8FromGbk(t.view()) << "\" (" << t.size() << " bytes)"; }
}  // namespace velmo

namespace velmo::test {

// FakeForm keeps each form operation in plain public members that a test can set before a call or
// read after it: texts keyed by control name, rows of the report list, the current row, the combo
// index and the last picture.
class FakeForm : public Form {
public:
    // std::less<> makes the map transparent, so GetText can search with a string_view without
    // building a std::string. An unknown name reads as empty Text.
    std::map<std::string, Text, std::less<>> texts;
    std::vector<std::vector<Text>> rows;  // 超级列表框1, three columns
    int current = -1;
    int combo = 0;
    Bytes picture;

    Text GetText(std::string_view c) override {
        auto it = texts.find(c);
        return it == texts.end() ? Text() : it->second;
    }
    void SetText(std::string_view c, const Text& t) override { texts[std::string(c)] = t; }
    void AppendText(std::string_view c, const Text& t) override { texts[std::string(c)] += t; }
    void SetPicture(const Bytes& b) override { picture = b; }
    int ComboIndex() override { return combo; }
    void ListClear() override { rows.clear(); }
    // Each new row holds exactly three empty cells, and the new row's index is returned.
    // ListSetCell ignores, and ListCellText answers empty for, any row or column outside the rows
    // and 0..2.
    int ListAppendItem() override {
        rows.emplace_back(3);
        return static_cast<int>(rows.size()) - 1;
    }
    void ListSetCell(int i, int c, const Text& t) override {
        if (i >= 0 && i < static_cast<int>(rows.size()) && c >= 0 && c < 3) rows[i][c] = t;
    }
    int ListCurrentIndex() override { return current; }
    Text ListCellText(int i, int c) override {
        if (i < 0 || i >= static_cast<int>(rows.size()) || c < 0 || c >= 3) return Text();
        return rows[i][c];
    }
};

// FakeDesktop appends each call's name to calls in call order and its arguments to a vector for
// that kind, so tests can check both the order and the values.
class FakeDesktop : public Desktop {
public:
    struct Box {
        Text text, caption;
    };
    std::vector<std::string> calls;  // in order: "message", "open", "clipboard", "end"
    std::vector<Box> boxes;
    std::vector<Text> opened;
    std::vector<Text> clipboard;
    std::vector<int> ended;

    void MessageBox(const Text& t, const Text& c) override {
        calls.push_back("message");
        boxes.push_back({t, c});
    }
    void OpenAddress(const Text& a) override {
        calls.push_back("open");
        opened.push_back(a);
    }
    void SetClipboardText(const Text& t) override {
        calls.push_back("clipboard");
        clipboard.push_back(t);
    }
    void EndProgram(int code) override {
        calls.push_back("end");
        ended.push_back(code);
    }
};

}  // namespace velmo::test
