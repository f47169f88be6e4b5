// velmo-cli resolve: runs the player's play-source resolution on one address
// against engines that only record, so nothing plays; the requests go out
// as the window's would, through the XMLHTTP object made as at start-up.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "base/Ascii.h"
#include "platform/Components.h"
#include "base/CodePage.h"
#include "player/core/PlayerObject.h"
#include "player/core/RecordingEngines.h"
#include "player/core/XmlHttp.h"

namespace velmo::cli {
namespace {

struct Resolved {
    const char* engine;
    Text address;  // as the chosen engine got it
    Text title;
};

Resolved Resolve(const Text& input) {
    // The program-wide XMLHTTP object, as start-up makes it; without one
    // (every ProgID switched off) the player falls back to the plain read.
    player::MakeXmlHttpRequests();
    SetProgramXmlHttp(CreateFirstXmlHttpObject());

    player::RecordingEngines engines;
    std::shared_ptr<player::EngineLog> log = engines.log;
    player::PlayerObject player(std::move(engines.flash), std::move(engines.media));
    player.Embed(nullptr, 4, 120, 520, 328);
    Text address = input, title;
    player.Play(address, title);

    const bool media = player.Engine() == 1;
    Resolved r{media ? "media" : "flash", media ? log->mediaUrl : log->flashUrl, player.StoredTitle()};
    ReleaseProgramXmlHttp();
    return r;
}

int ResolveCmd(Args& args) {
    CommonOptions o = args.Common();
    std::vector<std::string> pos = args.Positionals(1, 1);
    const Resolved r = Resolve(ArgText(pos[0], o));
    const std::string address = Utf8FromGbk(r.address.view());
    const std::string title = Utf8FromGbk(r.title.view());
    if (o.json) {
        std::printf("{\"engine\": %s, \"address\": %s, \"address_hex\": %s, \"title\": %s}\n",
                    JsonString(r.engine).c_str(), JsonString(address).c_str(),
                    JsonString(HexOf(r.address.view())).c_str(), JsonString(title).c_str());
    } else {
        // The title and address come from web services: escaped on a terminal.
        std::printf("engine: %s\naddress: %s\ntitle: %s\n", r.engine,
                    o.hex ? HexOf(r.address.view()).c_str() : ShownOnStdout(address).c_str(),
                    o.hex ? HexOf(r.title.view()).c_str() : ShownOnStdout(title).c_str());
    }
    return 0;
}

CommandRegistrar reg("resolve",
                     "  resolve [--json] ADDRESS\n"
                     "      resolve ADDRESS as the player's play step does (numeric ids, tovk, live\n"
                     "      channels, song and video searches) and print the engine chosen, the address\n"
                     "      it was given and the title. Nothing plays; the web requests go out.",
                     &ResolveCmd);

}  // namespace
}  // namespace velmo::cli
