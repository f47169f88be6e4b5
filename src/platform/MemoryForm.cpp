// The in-memory form and the recording desktop.
#include "platform/MemoryForm.h"

#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/DefaultPicture.h"

namespace velmo {

// The two label texts are stored after conversion by Gbk, so GetText hands them back in that form,
// and the picture starts as DefaultPicture, so PictureIsDefault holds until SetPicture changes it.
MemoryForm::MemoryForm() : picture_(DefaultPicture()) {
    texts_[controls::Title] = Gbk("歌名");
    texts_[controls::Category] = Gbk("类别");
}

Text MemoryForm::GetText(std::string_view control) {
    // The transparent comparator lets a string_view be looked up without building a string; an
    // unknown control gives an empty Text and adds no entry.
    auto it = texts_.find(control);
    return it == texts_.end() ? Text() : it->second;
}

void MemoryForm::SetText(std::string_view control, const Text& text) {
    texts_.insert_or_assign(std::string(control), text);
}

void MemoryForm::AppendText(std::string_view control, const Text& text) {
    // For a control never set, operator[] first makes an empty entry, so the append starts from
    // empty.
    texts_[std::string(control)] += text;
}

void MemoryForm::SetPicture(const Bytes& image) { picture_ = image; }

int MemoryForm::ComboIndex() { return combo_; }

void MemoryForm::ListClear() {
    rows_.clear();
    // The current index goes back to -1 with the rows, so it cannot name a row that is gone.
    listCurrent_ = -1;
}

int MemoryForm::ListAppendItem() {
    rows_.emplace_back();
    // The index of the new row, its three cells empty: on an empty list, two appends return 0 and
    // then 1.
    return static_cast<int>(rows_.size()) - 1;
}

void MemoryForm::ListSetCell(int item, int column, const Text& text) {
    // An item outside the rows or a column outside 0 to 2 is ignored without notice.
    if (item < 0 || item >= static_cast<int>(rows_.size()) || column < 0 || column > 2) return;
    rows_[static_cast<size_t>(item)][static_cast<size_t>(column)] = text;
}

int MemoryForm::ListCurrentIndex() { return listCurrent_; }

Text MemoryForm::ListCellText(int item, int column) {
    if (item < 0 || item >= static_cast<int>(rows_.size()) || column < 0 || column > 2) return {};
    return rows_[static_cast<size_t>(item)][static_cast<size_t>(column)];
}

bool MemoryForm::PictureIsDefault() const { return picture_ == DefaultPicture(); }

void RecordingDesktop::MessageBox(const Text& text, const Text& caption) {
    messages_.push_back({text, caption});
    // The callback gets the stored record; with no callback the message is only recorded.
    if (onMessage) onMessage(messages_.back());
}

void RecordingDesktop::OpenAddress(const Text& address) { opened_.push_back(address); }

void RecordingDesktop::SetClipboardText(const Text& text) { clipboard_ = text; }

void RecordingDesktop::EndProgram(int exitCode) {
    // Post-increment means only the call that finds the count at 0 stores its code: EndProgram(2)
    // then EndProgram(5) leaves ExitCode 2 and EndCalls 2.
    if (endCalls_++ == 0) exitCode_ = exitCode;
}

}  // namespace velmo
