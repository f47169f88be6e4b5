// The movie's control: window, backend, movie and the kept members.
#include "player/engines/FlashControl.h"

#include "player/engines/RightClickFilter.h"
#include "player/engines/VideoWindow.h"

namespace velmo::player {

FlashControl::FlashControl() = default;

// The movie goes first (it plays through the backend), then the pane.
FlashControl::~FlashControl() { movie_.reset(); }

int FlashControl::Create(WindowHandle parent, int left, int top, int width, int height,
                         const RightClickCallback& callback) {
    if (!pane_.Make(parent, left, top, width, height)) return parent ? 1 : 0;  // created once
    movie_ = std::make_unique<MovieRuntime>(*pane_.backend);
    if (!parent) return 0;
    // The parent's whole tree, not only our window.
    SubclassTree(static_cast<QWidget*>(parent), callback);
    return 1;
}

int FlashControl::Show(int show) { return pane_.Show(show); }

void FlashControl::Move(int left, int top, int width, int height) { pane_.Move(left, top, width, height); }

void FlashControl::SetVariable(const Text& name, const Text& value) {
    if (movie_) movie_->SetVariable(name, value);
}

void FlashControl::ReleaseControl() {
    movie_.reset();
    pane_.Release();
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
