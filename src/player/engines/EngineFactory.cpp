// The engine factory.
#include "player/engines/EngineFactory.h"

#include "player/engines/FlvPlayer.h"
#include "player/engines/MediaPlayerControl.h"

namespace velmo::player {

// Each call makes a new engine, owned by the caller.
std::unique_ptr<FlashEngine> MakeFlashEngine() { return std::make_unique<FlvPlayer>(); }
std::unique_ptr<MediaEngine> MakeMediaEngine() { return std::make_unique<MediaPlayerControl>(); }

}  // namespace velmo::player
