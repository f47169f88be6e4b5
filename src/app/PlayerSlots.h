// The embedded player's places in start-up, the window-creation step and
// exit, and the play step the parse command and 按钮2 run.
#pragma once

#include <functional>
#include <memory>

namespace velmo {
class Form;
}
namespace velmo::player {
class FlashEngine;
class MediaEngine;
class PlayerObject;
}  // namespace velmo::player

class QWidget;

namespace velmo::app {

void ConstructPlayerTree();        // start-up, before the other program-wide objects
void ConstructSubclassTable();     // start-up, after the skin engine
void EmbedPlayer(QWidget& window); // window-creation step, after the skin is attached
void DestroyPlayerTree();          // exit routine, first
void FreeSubclassTable();          // exit routine, last

// The play step: hands the text of 编辑框2 to the player's Play with an
// empty title. Without a player (before start-up made it, after exit freed
// it) it plays nothing.
void PlayResult(Form& form);

// The program's one player, or null outside start-up..exit.
player::PlayerObject* ProgramPlayer();

// Where ConstructPlayerTree takes the two engines from. Unset: the engines
// that play through the media backend, when the program is built with
// them. An engine left null is one that could not be made: the player then
// takes every call and plays nothing.
struct PlayerEngines {
    std::unique_ptr<player::FlashEngine> flash;
    std::unique_ptr<player::MediaEngine> media;
};
using PlayerEngineMaker = std::function<PlayerEngines()>;
void SetPlayerEngineMaker(PlayerEngineMaker maker);

}  // namespace velmo::app
