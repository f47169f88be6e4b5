// The movie's control: window, backend, movie and the kept members.
#include "player/FlashControl.h"

#include "player/RightClickFilter.h"
#include "player/VideoWindow.h"

namespace velmo::player {

FlashControl::FlashControl() = default;

FlashControl::~FlashControl() {
    // The backend draws into the window, so it goes first (its guard
    // before it).
    outputGuard_.reset();
    movie_.reset();
    backend_.reset();
    delete window_.data();
}

int FlashControl::Create(WindowHandle parent, int left, int top, int width, int height,
                         const RightClickCallback& callback) {
    parent_ = parent;
    if (backend_) return parent ? 1 : 0;  // created once
    left_ = left, top_ = top, width_ = width, height_ = height;
    auto* p = static_cast<QWidget*>(parent);
    if (p) window_ = MakeVideoWindow(p, left, top, width, height);
    backend_ = MakeBackendFor(window_);
    outputGuard_ = GuardVideoOutput(window_, *backend_);
    movie_ = std::make_unique<MovieRuntime>(*backend_);
    if (!p) return 0;
    // The parent's whole tree, not only our window.
    SubclassTree(p, callback);
    return 1;
}

int FlashControl::Show(int show) {
    if (window_) window_->setVisible(show == 1);
    return show == 1 ? 1 : 0;
}

void FlashControl::Move(int left, int top, int width, int height) {
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (window_) window_->setGeometry(left, top, width, height);
}

void FlashControl::SetVariable(const Text& name, const Text& value) {
    if (movie_) movie_->SetVariable(name, value);
}

void FlashControl::ReleaseControl() {
    outputGuard_.reset();
    movie_.reset();
    backend_.reset();
}

int FlashControl::Number(const char* name, int initial) const {
    auto it = numbers_.find(name);
    return it == numbers_.end() ? initial : it->second;
}

Text FlashControl::Str(const char* name, const char* initial) const {
    auto it = texts_.find(name);
    return it == texts_.end() ? Text(initial) : it->second;
}

}  // namespace velmo::player
