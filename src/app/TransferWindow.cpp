// The progress window, the input gate and the host that runs a transfer off
// the window's thread.
#include "app/TransferWindow.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Lifecycle.h"
#include "platform/TransferLimits.h"

namespace velmo::app {

namespace {

constexpr std::chrono::milliseconds kRefreshEvery{200};

QString Qt8(const std::string& utf8) { return QString::fromStdString(utf8); }

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// While a transfer runs, input reaches the progress window only: every
// other window of the program is as deaf as it would be with its thread
// blocked, yet keeps painting. A press on them brings the progress window to
// the front, and Escape there still cancels, as keys pressed over a
// window's modal dialog do. Closing the main window is no input: it goes
// through and ends the program as ever.
class InputGate : public QObject {
public:
    explicit InputGate(TransferProgressWindow& window) : window_(window) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsInput(event->type()) || Inside(receiver)) return false;
        if (!window_.isVisible()) return true;
        if (event->type() == QEvent::MouseButtonPress) {
            window_.raise();
            window_.activateWindow();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            window_.reject();
        }
        return true;
    }

private:
    bool Inside(QObject* receiver) const {
        if (!window_.isVisible()) return false;
        if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window() == &window_;
        if (auto* w = qobject_cast<QWindow*>(receiver)) return w == window_.windowHandle();
        return true;  // not a window's event
    }

    TransferProgressWindow& window_;
};

}  // namespace

TransferProgressWindow::TransferProgressWindow(QWidget* owner, TransferMonitor& monitor)
    : QDialog(owner), monitor_(monitor) {
    setObjectName(QStringLiteral("TransferProgress"));
    setWindowTitle(QStringLiteral("正在下载"));
    clock_.start();
    auto* layout = new QVBoxLayout(this);
    auto* host = new QLabel(QStringLiteral("正在从 %1 接收数据").arg(Qt8(monitor.Host())), this);
    host->setObjectName(QStringLiteral("host"));
    host->setTextFormat(Qt::PlainText);
    bytes_ = new QLabel(this);
    bytes_->setObjectName(QStringLiteral("bytes"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bar"));
    bar_->setRange(0, 100);
    rate_ = new QLabel(this);
    rate_->setObjectName(QStringLiteral("rate"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(host);
    layout->addWidget(bar_);
    layout->addWidget(bytes_);
    layout->addWidget(rate_);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    // Cancel, Escape and the window's close button all end in reject().
    connect(this, &QDialog::rejected, this, [this] {
        monitor_.Cancel();
        LogEvent("progress", "cancelled " + monitor_.Host());
    });
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &TransferProgressWindow::Refresh);
    refresh->start(kRefreshEvery);
    Refresh();
}

void TransferProgressWindow::Open() {
    Refresh();
    show();
    raise();
    activateWindow();
    LogEvent("progress", "shown " + monitor_.Host());
}

void TransferProgressWindow::Refresh() {
    meter_.Read(static_cast<double>(clock_.elapsed()) / 1000, monitor_.Received(), monitor_.Expected());
    const TransferTexts texts = meter_.Texts();
    bytes_->setText(Qt8(texts.bytes));
    // Without a length the bar only shows that the transfer is alive.
    if (texts.percent < 0) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 100);
        bar_->setValue(texts.percent);
    }
    rate_->setText(Qt8(texts.rate));
    // The main window closed (the program is ending): nothing to show on.
    if (isVisible() && parentWidget() && !parentWidget()->isVisible()) hide();
}

WindowTransferHost::WindowTransferHost(QWidget& owner) : owner_(owner) {
    previous_ = SetTransferHost([this](TransferMonitor& monitor, const std::function<void()>& work) {
        Run(monitor, work);
    });
}

WindowTransferHost::~WindowTransferHost() { SetTransferHost(std::move(previous_)); }

void WindowTransferHost::Run(TransferMonitor& monitor, const std::function<void()>& work) {
    // A transfer of another thread, or one started from inside a hosted
    // transfer (a timer's), runs where it is: the gate is already up.
    if (running_ || QThread::currentThread() != owner_.thread()) {
        work();
        return;
    }
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } reset{running_};

    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    TransferProgressWindow window(&owner_, monitor);
    InputGate gate(window);
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &window, [&] {
        if (!done.load() && !monitor.Cancelled() && !TransfersAborted() && owner_.isVisible()) window.Open();
    });
    show.start(kShowAfter);
    if (!done.load()) loop.exec();
    // The loop also ends when the program quits (a signal, the last window
    // closed) and will not run again: the transfer must not hold it.
    if (!done.load()) monitor.Cancel();
    worker.join();
    if (window.isVisible()) {
        window.hide();
        LogEvent("progress", "closed " + monitor.Host());
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velmo::app
