// The right-click filter both engines install when they create their
// window: every widget of a tree is taken over once, and in each of them
// right-button presses and releases and context-menu requests are swallowed
// (a press is handed to the callback when one was given). The table of
// taken-over widgets is program-wide; records are only added, and freed at exit.
#pragma once

#include <QPointer>
#include <QWidget>

#include "player/Engines.h"

class QEvent;

namespace velmo::player {

struct SubclassRecord {
    QPointer<QObject> window;  // null: no record (or its widget is gone)
    RightClickCallback callback;
};

// Takes over window and, depth first, each of its descendant widgets that
// has no record yet; a widget with a record keeps its first callback.
void SubclassTree(QWidget* window, const RightClickCallback& callback);
// The first record for the widget, or an empty one.
SubclassRecord FindSubclassRecord(const QObject* window);
// The filter of every taken-over widget: true when the event is swallowed.
// An event for a widget without a record gets the default handling.
bool FilterProc(QObject* window, QEvent* event);
// Records in the table (widgets gone since included).
size_t SubclassRecordCount();
// Frees the table at exit; the widgets' events then get the default handling.
void FreeSubclassTable();

}  // namespace velmo::player
