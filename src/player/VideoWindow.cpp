// The engines' video window.
#include "player/VideoWindow.h"

#include <QGuiApplication>
#include <QPalette>

namespace velmo::player {

QWidget* MakeVideoWindow(QWidget* parent, int left, int top, int width, int height) {
    auto* w = new QWidget(parent);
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

int64_t VideoWindowId(QWidget* window) {
    if (!window || QGuiApplication::platformName() != "xcb") return 0;
    return static_cast<int64_t>(window->winId());
}

}  // namespace velmo::player
