// The places in start-up, the window-creation step and exit where the
// embedded player takes part. There is no player yet: each slot records that
// it ran, in order, and otherwise does nothing; the player wiring fills them.
#pragma once

namespace velmo {
class Form;
}

class QWidget;

namespace velmo::app {

void ConstructPlayerTree();        // start-up, before the other program-wide objects
void ConstructSubclassTable();     // start-up, after the skin engine
void EmbedPlayer(QWidget& window); // window-creation step, after the skin is attached
void DestroyPlayerTree();          // exit routine, first
void FreeSubclassTable();          // exit routine, last

// The play step: hands the text of 编辑框2 to the player. Until the player
// exists it plays nothing.
void PlayResult(Form& form);

}  // namespace velmo::app
