// Start-up and shut-down of the window program: the thread's component
// initialisation, the program-wide objects in their fixed order, the exit
// routine, the XMLHTTP object, the main window with its creation step, and
// the message loop.
#pragma once

#include <functional>

#include "app/MainWindow.h"

namespace velmo::app {

struct StartupOptions {
    ParseHandler parse;  // the handler of 按钮1
    // Runs once the window is shown, from inside the message loop.
    std::function<void(MainWindow&, Desktop&)> shown;
};

// Runs the program and returns its exit code. Returns 0 without showing
// anything when no XMLHTTP object can be created.
int RunApplication(int& argc, char** argv, StartupOptions options);

// The third module initialiser: tries the XMLHTTP ProgIDs in order and puts
// the first object made into the program-wide holder; false when none works.
bool CreateProgramXmlHttp();

// The window-creation step: attach the skin, then embed the player.
void WindowCreated(MainWindow& window);

}  // namespace velmo::app
