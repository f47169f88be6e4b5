// velmo: the window program.
#include <cstdlib>
#include <string>

#include <QTimer>

#include "app/Lifecycle.h"
#include "app/PlayerSlots.h"
#include "app/Startup.h"
#include "base/CodePage.h"
#include "player/PlayerObject.h"
#include "sites/ParseCommand.h"

namespace {

// With VELMO_STARTUP_LOG set, each change of the player's state or address
// is written there as "player: STATE ADDRESS", so a test that drives the
// window sees it play. Read ten times a second on the window's thread.
void WatchPlayer(QObject& owner) {
    const char* log = std::getenv("VELMO_STARTUP_LOG");
    if (!log || !*log) return;
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, &owner, [last = std::string()]() mutable {
        velmo::player::PlayerObject* player = velmo::app::ProgramPlayer();
        if (!player) return;
        static const char* const kStates[] = {"stopped", "buffering", "paused", "playing", "busy", "ready"};
        const int state = player->State();
        std::string now = state >= 0 && state <= 5 ? kStates[state] : std::to_string(state);
        now += " " + velmo::Utf8FromGbk(player->CurrentUrl().view());
        if (now == last) return;
        last = now;
        velmo::app::LogEvent("player", now);
    });
    timer->start(100);
}

}  // namespace

int main(int argc, char** argv) {
    velmo::DefaultParseHooks().PlayResult = &velmo::app::PlayResult;
    velmo::app::StartupOptions options;
    options.parse = [](velmo::Form& form, velmo::Desktop& desktop) {
        // Start and end of each parse for whoever watches VELMO_STARTUP_LOG: a
        // parse lets the window handle clicks while it fetches, so a test
        // driving the window waits for the end before its next click.
        velmo::app::LogEvent("parse", "start");
        velmo::ParseCommand(form, desktop);
        velmo::app::LogEvent("parse", "done");
    };
    options.shown = [](velmo::app::MainWindow& window, velmo::Desktop&) { WatchPlayer(window); };
    return velmo::app::RunApplication(argc, argv, std::move(options));
}
