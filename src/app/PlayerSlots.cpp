// The player tree of the program: made first at start-up (the engines make
// their media hosting ready as they are made), embedded in the main window
// once the skin is on, destroyed first at exit; and the play step.
#include "app/PlayerSlots.h"

#include <QWidget>

#include "app/ControlTable.h"
#include "app/Lifecycle.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "player/core/PlayerObject.h"

#if VELMO_HAVE_ENGINES
#include "player/engines/EngineFactory.h"
#include "player/engines/RightClickFilter.h"
#endif

namespace velmo::app {

namespace {

std::unique_ptr<player::PlayerObject>& Player() {
    static std::unique_ptr<player::PlayerObject> player;
    return player;
}

PlayerEngineMaker& Maker() {
    static PlayerEngineMaker maker;
    return maker;
}

PlayerEngines BuiltInEngines() {
    PlayerEngines engines;
#if VELMO_HAVE_ENGINES
    // The movie engine first, then the Media Player engine, as the tree is built.
    engines.flash = player::MakeFlashEngine();
    engines.media = player::MakeMediaEngine();
#endif
    return engines;
}

}  // namespace

void SetPlayerEngineMaker(PlayerEngineMaker maker) { Maker() = std::move(maker); }

player::PlayerObject* ProgramPlayer() { return Player().get(); }

void ConstructPlayerTree() {
    PlayerEngines engines = Maker() ? Maker()() : BuiltInEngines();
    Player() = std::make_unique<player::PlayerObject>(std::move(engines.flash), std::move(engines.media));
    LogLifecycle("construct player tree");
}

void ConstructSubclassTable() {
    // The table starts empty; the engines' right-click filters add to it.
    LogLifecycle("construct subclass table");
}

void EmbedPlayer(QWidget& window) {
    // Whether the engines' windows could be made is not examined.
    if (Player()) Player()->Embed(&window, kPlayerLeft, kPlayerTop, kPlayerWidth, kPlayerHeight);
    LogLifecycle("embed player");
}

// A player left to the end of the process stays reachable through this
// pointer (external, so the store is kept), and leak checkers see an object
// kept on purpose, not one lost.
player::PlayerObject* abandonedPlayer = nullptr;

void DestroyPlayerTree() {
    // From the process's exit handlers the toolkit may already be gone, so
    // the engines' windows are left to the end of the process then.
    if (Player() && ExitRoutine::RunningFromExitHandlers()) abandonedPlayer = Player().release();
    Player().reset();
    LogLifecycle("exit: destroy player");
}

void FreeSubclassTable() {
#if VELMO_HAVE_ENGINES
    // From the exit handlers the table and the widgets it names may already
    // be destroyed; the process is ending, so there is nothing left to free.
    if (!ExitRoutine::RunningFromExitHandlers()) player::FreeSubclassTable();
#endif
    LogLifecycle("exit: free subclass table");
}

void PlayResult(Form& form) {
    player::PlayerObject* player = Player().get();
    if (!player) return;
    // Both in/out texts are dropped afterwards; the title Play finds is
    // kept by the player itself.
    Text address = form.GetText(controls::Result);
    Text title;
    player->Play(address, title);
}

}  // namespace velmo::app
