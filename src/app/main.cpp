// velmo: the window program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <QTimer>

#include "app/ControlTable.h"
#include "app/Lifecycle.h"
#include "app/PlayerSlots.h"
#include "app/Startup.h"
#include "base/CodePage.h"
#include "player/core/PlayerObject.h"
#include "sites/ParseCommand.h"

namespace {

// The title is fixed text that names the version's first two parts; the build
// fails when they are not the project's.
static_assert(std::string_view(velmo::app::kWindowTitle).find("-V" VELMO_TITLE_VERSION "版本") !=
                  std::string_view::npos,
              "the window title names another version than the project's");

constexpr const char* kHelp =
    "usage: velmo [QT-OPTIONS]\n"
    "Opens the window that turns the play-page address of one of twenty Chinese music\n"
    "and short-video sites, or a bare song code, into the direct address of the media\n"
    "behind it, plays it, copies it or opens it in the browser.\n"
    "\n"
    "options:\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the program's version and exit\n"
    "  -platform NAME  the Qt platform plugin (xcb, wayland, offscreen)\n"
    "  -display NAME   the X display to open\n"
    "Qt's other options are passed on to Qt.\n"
    "\n"
    "environment:\n"
    "  VELMO_CONNECT_TO    comma-separated HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT\n"
    "                      entries (libcurl's CONNECT_TO) that send requests for HOST:PORT\n"
    "                      elsewhere; an empty HOST or PORT matches any\n"
    "  VELMO_DOWNLOAD_DIR  where site 5 saves its file (else the XDG download folder,\n"
    "                      else home)\n"
    "  VELMO_NOTICE_URL    the update notice read before every parse (default: the\n"
    "                      maker's page); empty: no notice is read. A notice that cannot\n"
    "                      be read lets the parse go on and is not asked for again\n"
    "  http_proxy, https_proxy, all_proxy, no_proxy\n"
    "                      the proxy for every request that names none of its own\n"
    "                      (pages, site 5's download, the player), read as curl reads them\n";

// --help and --version are answered before Qt starts, so they work without a
// display. Returns true when one was answered.
bool AnsweredInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("velmo %s\n", VELMO_VERSION);
            return true;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return true;
        }
    }
    return false;
}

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
    if (AnsweredInfoOption(argc, argv)) return 0;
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
