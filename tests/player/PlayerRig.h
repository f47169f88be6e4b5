// A player object over recording engines, for the player's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "player/core/PlayerObject.h"
#include "player/core/RecordingEngines.h"

namespace velmo::player::test {

struct PlayerRig {
    RecordingEngines engines;
    std::shared_ptr<EngineLog> log = engines.log;
    std::shared_ptr<EngineAnswers> answers = engines.answers;
    PlayerObject player{std::move(engines.flash), std::move(engines.media)};

    // Embeds the player as the window does and forgets the calls that made.
    PlayerRig& Embedded() {
        player.Embed(nullptr, 4, 120, 520, 328);
        log->calls.clear();
        return *this;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls = std::move(log->calls);
        log->calls.clear();
        return calls;
    }
};

// A GBK text for UTF-8 source, and back, for readable expectations.
inline std::string Utf8(const Text& t) { return Utf8FromGbk(t.view()); }

}  // namespace velmo::player::test
