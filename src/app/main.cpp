// velmo: the window program.
#include "app/Lifecycle.h"
#include "app/PlayerSlots.h"
#include "app/Startup.h"
#include "sites/ParseCommand.h"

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
    return velmo::app::RunApplication(argc, argv, std::move(options));
}
