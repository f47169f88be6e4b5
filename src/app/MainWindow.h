// The main window: the controls of the control table as Qt widgets, the form
// operations the core uses on them, and the wiring of the control events to
// the commands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "app/ControlTable.h"
#include "platform/Form.h"
#include "base/Pump.h"

class QTreeWidget;

namespace velmo::app {

class WindowTransferHost;

// The handler of 按钮1 (the parse command).
using ParseHandler = std::function<void(Form&, Desktop&)>;

class MainWindow : public QWidget, public Form {
public:
    // Commands that show messages, copy or open use `desktop`. While the
    // window lives, long operations let it process pending messages, and a
    // blocking transfer runs behind its progress window.
    MainWindow(Desktop& desktop, ParseHandler parse);
    ~MainWindow() override;

    struct Control {
        const ControlDef* def;
        QWidget* widget;
    };
    // The controls in storage order.
    const std::vector<Control>& Controls() const { return controls_; }
    QWidget* ControlWidget(std::string_view name) const;

    // Form.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateControl(const ControlDef& def, QWidget* parent);
    void ConnectEvents();
    QTreeWidget* List() const;
    const Control* Find(std::string_view name) const;

    Desktop& desktop_;
    ParseHandler parse_;
    bool closed_ = false;  // clicks still queued when the window closed are dropped
    std::vector<Control> controls_;
    PumpHook previousPump_;
    std::unique_ptr<WindowTransferHost> transfers_;
};

}  // namespace velmo::app
