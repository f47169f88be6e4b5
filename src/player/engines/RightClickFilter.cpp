// The program-wide table of taken-over widgets and the filter itself.
#include "player/engines/RightClickFilter.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <vector>

namespace velmo::player {

namespace {

// Made on first use; only FreeSubclassTable empties it, and a record whose widget was destroyed
// stays, with its pointer nulled.
std::vector<SubclassRecord>& Table() {
    static std::vector<SubclassRecord> table;
    return table;
}

// One event filter object serves every widget.
class Filter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override { return FilterProc(watched, event); }
};

Filter& TheFilter() {
    static Filter* filter = new Filter;  // lives as long as the program
    return *filter;
}

void TakeOver(QWidget* w, const RightClickCallback& callback) {
    // A widget that already has a live record is skipped, so it keeps its first callback and never
    // gets the filter twice.
    if (FindSubclassRecord(w).window) return;
    w->installEventFilter(&TheFilter());
    Table().push_back({QPointer<QObject>(w), callback});
}

}  // namespace

void SubclassTree(QWidget* window, const RightClickCallback& callback) {
    if (!window) return;
    TakeOver(window, callback);
    for (QObject* child : window->children()) {
        auto* c = qobject_cast<QWidget*>(child);
        if (!c) continue;
        TakeOver(c, callback);
        // The recursive call's own TakeOver of c finds the record just made and does nothing; the
        // call only walks c's children.
        SubclassTree(c, callback);
    }
}

SubclassRecord FindSubclassRecord(const QObject* window) {
    if (window)
        for (const SubclassRecord& r : Table())
            if (r.window && r.window.data() == window) return r;
    return {};
}

bool FilterProc(QObject* window, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
        return false;
    SubclassRecord r = FindSubclassRecord(window);
    if (!r.window) return false;
    // Context-menu requests are swallowed whatever their source, before the mouse cast below,
    // which applies only to the three mouse types.
    if (type == QEvent::ContextMenu) return true;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    // Presses and double-clicks reach the callback with the position in the widget's own
    // coordinates; the matching release is swallowed without a call.
    if (type != QEvent::MouseButtonRelease && r.callback) {
        const QPoint p = mouse->position().toPoint();
        r.callback(p.x(), p.y());
    }
    return true;
}

size_t SubclassRecordCount() { return Table().size(); }

void FreeSubclassTable() {
    for (SubclassRecord& r : Table())
        if (r.window) r.window->removeEventFilter(&TheFilter());
    Table().clear();
}

}  // namespace velmo::player
