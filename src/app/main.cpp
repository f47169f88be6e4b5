// velmo: the window program.
#include "app/PlayerSlots.h"
#include "app/Startup.h"
#include "sites/ParseCommand.h"

int main(int argc, char** argv) {
    velmo::DefaultParseHooks().PlayResult = &velmo::app::PlayResult;
    velmo::app::StartupOptions options;
    options.parse = [](velmo::Form& form, velmo::Desktop& desktop) { velmo::ParseCommand(form, desktop); };
    return velmo::app::RunApplication(argc, argv, std::move(options));
}
