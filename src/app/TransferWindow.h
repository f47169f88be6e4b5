// The window's transfer host: a transfer that would hold the window's
// thread runs on a worker thread instead, while the window's thread keeps
// painting in a local event loop that lets no input reach any window but
// the transfer's progress window. That window appears once the transfer has
// run for half a second and shows the host, the bytes, and when the length
// is known the share done, the rate and the time left; Cancel, Escape or
// closing it ends the transfer, whose call then returns its failure result.
#pragma once

#include <chrono>
#include <functional>

#include <QDialog>
#include <QElapsedTimer>

#include "app/TransferMeter.h"
#include "platform/TransferHost.h"

class QLabel;
class QProgressBar;

namespace velmo::app {

class TransferProgressWindow : public QDialog {
public:
    TransferProgressWindow(QWidget* owner, TransferMonitor& monitor);
    // Shows the window on top of its owner, with the figures as they stand.
    void Open();
    // Reads the monitor again.
    void Refresh();

private:
    TransferMonitor& monitor_;
    TransferMeter meter_;
    QElapsedTimer clock_;
    QLabel* bytes_;
    QProgressBar* bar_;
    QLabel* rate_;
};

// Installs itself as the transfer host while it lives (the main window
// holds one); the host it replaced comes back when it goes.
class WindowTransferHost {
public:
    // The progress window appears after this much time.
    static constexpr std::chrono::milliseconds kShowAfter{500};

    explicit WindowTransferHost(QWidget& owner);
    ~WindowTransferHost();
    WindowTransferHost(const WindowTransferHost&) = delete;
    WindowTransferHost& operator=(const WindowTransferHost&) = delete;

private:
    void Run(TransferMonitor& monitor, const std::function<void()>& work);

    QWidget& owner_;
    bool running_ = false;
    TransferHost previous_;
};

}  // namespace velmo::app
