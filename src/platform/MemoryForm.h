// An in-memory main window for the headless command-line tool and the
// tests: controls held as texts, a picture and list rows, and a desktop
// that records message boxes, opened addresses, the clipboard and the end
// of the program instead of performing them. No Qt.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Form.h"

namespace velmo {

class MemoryForm : public Form {
public:
    // Starts as the window does: the default picture and the labels' texts
    // "歌名" and "类别"; every other control empty.
    MemoryForm();

    Text GetText(std::string_view control) override;
    void SetText(std::string_view control, const Text& text) override;
    void AppendText(std::string_view control, const Text& text) override;
    void SetPicture(const Bytes& image) override;
    int ComboIndex() override;

    void ListClear() override;
    int ListAppendItem() override;
    void ListSetCell(int item, int column, const Text& text) override;
    int ListCurrentIndex() override;
    Text ListCellText(int item, int column) override;

    void SetComboIndex(int index) { combo_ = index; }
    void SetListCurrentIndex(int index) { listCurrent_ = index; }
    const Bytes& Picture() const { return picture_; }
    bool PictureIsDefault() const;
    using Row = std::array<Text, 3>;
    const std::vector<Row>& ListRows() const { return rows_; }

private:
    std::map<std::string, Text, std::less<>> texts_;
    Bytes picture_;
    int combo_ = 0;
    std::vector<Row> rows_;
    int listCurrent_ = -1;
};

class RecordingDesktop : public Desktop {
public:
    struct Message {
        Text text;
        Text caption;
    };

    void MessageBox(const Text& text, const Text& caption) override;
    void OpenAddress(const Text& address) override;
    void SetClipboardText(const Text& text) override;
    // Records the first exit code; the exit routine runs only once, so a
    // later call changes nothing but the call count.
    void EndProgram(int exitCode) override;

    // Called as each message box is shown (the command-line tool prints it).
    std::function<void(const Message&)> onMessage;

    const std::vector<Message>& Messages() const { return messages_; }
    const std::vector<Text>& Opened() const { return opened_; }
    const Text& Clipboard() const { return clipboard_; }
    std::optional<int> ExitCode() const { return exitCode_; }
    int EndCalls() const { return endCalls_; }

private:
    std::vector<Message> messages_;
    std::vector<Text> opened_;
    Text clipboard_;
    std::optional<int> exitCode_;
    int endCalls_ = 0;
};

}  // namespace velmo
