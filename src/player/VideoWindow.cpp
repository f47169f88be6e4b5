// The engines' video window.
#include "player/VideoWindow.h"

#include <QGuiApplication>
#include <QPalette>

namespace velmo::player {

QWidget* MakeVideoWindow(QWidget* parent, int left, int top, int width, int height) {
    auto* w = new QWidget(parent);
    // A native window of its own gives the widget a winId to draw into, without making its parents
    // native too.
    w->setAttribute(Qt::WA_NativeWindow);
    w->setAttribute(Qt::WA_DontCreateNativeAncestors);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
    w->setGeometry(left, top, width, height);
    w->show();
    return w;
}

std::unique_ptr<MediaBackend> MakeBackendFor(QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    // Tests on offscreen or minimal platforms get neither video nor sound.
    if (!window || platform == "offscreen" || platform == "minimal") return std::make_unique<MediaBackend>(0, false);
    // The backend's video output targets X11 windows, so elsewhere it plays sound only.
    if (platform != "xcb") return std::make_unique<MediaBackend>(0, true);
    return std::make_unique<MediaBackend>(static_cast<int64_t>(window->winId()), true);
}

}  // namespace velmo::player
