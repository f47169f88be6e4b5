// The two playback engines over libmpv, made for the player object.
#pragma once

#include <memory>

#include "player/Engines.h"

namespace velmo::player {

std::unique_ptr<FlashEngine> MakeFlashEngine();
std::unique_ptr<MediaEngine> MakeMediaEngine();

}  // namespace velmo::player
