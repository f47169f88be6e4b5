// Empty player slots that keep their place in the start-up and exit order.
#include "app/PlayerSlots.h"

#include "app/Lifecycle.h"
#include "platform/Form.h"

namespace velmo::app {

void ConstructPlayerTree() { LogLifecycle("construct player tree"); }
void ConstructSubclassTable() { LogLifecycle("construct subclass table"); }
void EmbedPlayer(QWidget&) { LogLifecycle("embed player"); }
void DestroyPlayerTree() { LogLifecycle("exit: destroy player"); }
void FreeSubclassTable() { LogLifecycle("exit: free subclass table"); }

void PlayResult(Form& form) {
    // The address the player will be given; no player is embedded yet.
    (void)form.GetText("编辑框2");
}

}  // namespace velmo::app
