// The engines' video window.
#include "player/engines/VideoWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace velmo::player {

namespace {

// mpv's x11 output draws from its own threads over its own X connection into
// a window of its own inside ours. Qt destroys our native window whenever
// the top-level window closes, and quitting closes every window before the
// program's exit steps run; an output still drawing then gets X errors for
// windows that are gone, and Xlib's default handler (which mpv puts back
// whenever one of its outputs closes) ends the whole process from mpv's
// thread. So the output is closed first, while the window still exists:
// Qt announces the end of a native window to its QWindow before destroying
// it, children before their parents.
class OutputGuard : public QObject {
public:
    explicit OutputGuard(MediaBackend& backend) : backend_(backend) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            backend_.Shutdown();
        return QObject::eventFilter(watched, event);
    }

private:
    MediaBackend& backend_;
};

}  // namespace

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

std::unique_ptr<MediaBackend> MakeBackendFor(QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    if (!window || platform == "offscreen" || platform == "minimal") return std::make_unique<MediaBackend>(0, false);
    if (platform != "xcb") return std::make_unique<MediaBackend>(0, true);
    return std::make_unique<MediaBackend>(static_cast<int64_t>(window->winId()), true);
}

std::unique_ptr<QObject> GuardVideoOutput(QWidget* window, MediaBackend& backend) {
    if (!window || backend.WindowId() == 0) return nullptr;
    window->winId();  // the native window (and its QWindow) exists from here on
    QWindow* native = window->windowHandle();
    if (!native) return nullptr;
    auto guard = std::make_unique<OutputGuard>(backend);
    native->installEventFilter(guard.get());
    return guard;
}

VideoPane::~VideoPane() {
    Release();
    delete window.data();
}

bool VideoPane::Make(WindowHandle parentWindow, int l, int t, int w, int h) {
    parent = parentWindow;
    if (backend) return false;
    left = l, top = t, width = w, height = h;
    if (auto* p = static_cast<QWidget*>(parentWindow)) window = MakeVideoWindow(p, l, t, w, h);
    backend = MakeBackendFor(window);
    guard = GuardVideoOutput(window, *backend);
    return true;
}

int VideoPane::Show(int show) {
    if (window) window->setVisible(show == 1);
    return show == 1 ? 1 : 0;
}

void VideoPane::Move(int l, int t, int w, int h) {
    left = l, top = t, width = w, height = h;
    if (window) window->setGeometry(l, t, w, h);
}

void VideoPane::Release() {
    guard.reset();
    backend.reset();
}

}  // namespace velmo::player
