// Watches for the progress window of a blocking transfer while a window test
// runs. It looks every 20 ms (its timer fires inside the host's local event
// loop, as the window's own timers do), notes what the window showed, and
// hands it to an action until the action says it is done (a click on
// Cancel, a key, a close).
#pragma once

#include <chrono>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace velmo::test {

inline QDialog* VisibleProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("TransferProgress")) return qobject_cast<QDialog*>(w);
    return nullptr;
}

class ProgressWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Returns true once it has done what it came to do.
    using Action = std::function<bool(QDialog&)>;

    explicit ProgressWatch(Action action = {}) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(20);
    }

    bool Seen() const { return seen_; }
    Clock::time_point ShownAt() const { return shownAt_; }
    Clock::time_point ActedAt() const { return actedAt_; }
    // The texts of its labels and the bar's range as last seen.
    QString host, bytes, rate;
    int barMaximum = -1;
    int barValue = -1;

private:
    void Look() {
        QDialog* w = VisibleProgressWindow();
        if (!w) return;
        if (!seen_) shownAt_ = Clock::now();
        seen_ = true;
        host = w->findChild<QLabel*>("host")->text();
        bytes = w->findChild<QLabel*>("bytes")->text();
        rate = w->findChild<QLabel*>("rate")->text();
        barMaximum = w->findChild<QProgressBar*>("bar")->maximum();
        barValue = w->findChild<QProgressBar*>("bar")->value();
        if (action_ && !acted_ && action_(*w)) {
            acted_ = true;
            actedAt_ = Clock::now();
        }
    }

    Action action_;
    QTimer timer_;
    bool seen_ = false, acted_ = false;
    Clock::time_point shownAt_{}, actedAt_{};
};

}  // namespace velmo::test
