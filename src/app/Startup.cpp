// The start-up sequence, the window-creation step and the exit routine.
#include "app/Startup.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "app/Lifecycle.h"
#include "app/PlayerSlots.h"
#include "app/QtDesktop.h"
#include "app/SkinEngine.h"
#include "app/SkinFile.h"
#include "app/WindowTexts.h"
#include "platform/Components.h"
#include "platform/TransferLimits.h"
#include "platform/UrlCache.h"
#include "player/core/XmlHttp.h"
#include "sites/Sites.h"

namespace velmo::app {

namespace {

// The program-wide objects of the shell; the player tree and the table of
// subclassed windows are made and freed by their own slots.
struct ProgramObjects {
    std::unique_ptr<SkinEngine> skin;
};

ProgramObjects& Objects() {
    static ProgramObjects objects;
    return objects;
}

void ConstructProgramObjects() {
    ConstructPlayerTree();
    // The XMLHTTP objects start-up makes can send the player's requests.
    player::MakeXmlHttpRequests();
    ReleaseProgramXmlHttp();  // the holder starts empty
    LogLifecycle("construct xmlhttp holder");
    Objects().skin = std::make_unique<SkinEngine>();
    LogLifecycle("construct skin engine");
    const bool loaded = Objects().skin->Initialise(SkinData());
    LogLifecycle(loaded ? "skin loaded" : "skin not loaded");
    ConstructSubclassTable();
}

void ExitSteps() {
    DestroyPlayerTree();
    ReleaseProgramXmlHttp();
    LogLifecycle("exit: release xmlhttp");
    if (Objects().skin && ExitRoutine::RunningFromExitHandlers()) Objects().skin->Abandon();
    Objects().skin.reset();  // detaches the skin
    LogLifecycle("exit: destroy skin engine");
    FreeSubclassTable();
}

void ModuleInitialiserWithNothingToDo() {}

// SIGINT and SIGTERM leave the message loop, so the exit routine runs on the
// ordinary path. The handler only writes to a pipe, which the loop reads,
// and ends the transfers in flight: a command blocked in a fetch returns
// within a second, and every later fetch fails at once, so control gets back
// to the loop quickly.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    AbortTransfers();
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

void QuitOnSignals(QApplication& app) {
    if (signalPipe[0] < 0 && pipe(signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] ssize_t n = read(signalPipe[0], &byte, 1);
        LogLifecycle("signal");
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// From here on the exit routine runs however the program ends: by the
// window closing, a signal, or a return from RunApplication.
void ArmExit(QApplication& app) {
    ExitRoutine::Register(&ExitSteps);
    LogLifecycle("exit routine registered");
    QuitOnSignals(app);
    // Closing the window inside a command that lets messages through ends
    // the program once the command returns: its remaining fetches must not
    // hold it.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [] { AbortTransfers(); });
    RemoveAbandonedUrlCaches();
}

// What runs from inside the message loop once the window shows: the box
// that names bad site files, then the caller's own step.
void QueueAfterShown(MainWindow& window, QtDesktop& desktop, const std::vector<std::string>& siteProblems,
                     std::function<void(MainWindow&, Desktop&)> shown) {
    if (!siteProblems.empty()) {
        QTimer::singleShot(0, &window, [&desktop, siteProblems] {
            desktop.MessageBox(SiteFileProblemsText(siteProblems), SiteFileProblemsCaption());
        });
    }
    if (shown) {
        QTimer::singleShot(0, &window, [&window, &desktop, shown = std::move(shown)] { shown(window, desktop); });
    }
}

}  // namespace

bool CreateProgramXmlHttp() {
    for (std::string_view id : kXmlHttpProgIds) {
        std::unique_ptr<XmlHttpObject> object = CreateXmlHttpObject(id);
        LogLifecycle("xmlhttp " + std::string(id) + (object ? ": created" : ": failed"));
        if (object) {
            SetProgramXmlHttp(std::move(object));
            return true;
        }
    }
    return false;
}

void WindowCreated(MainWindow& window) {
    SkinEngine* skin = Objects().skin.get();
    // Not examined: a skin that does not attach leaves Qt's own look.
    const bool attached = skin && skin->Attach();
    LogLifecycle(attached ? "skin attached" : "skin not attached");
    EmbedPlayer(window);
}

int RunApplication(int& argc, char** argv, StartupOptions options) {
    // 1. The program initialises itself and holds the thread's component
    // initialisation for as long as the process lives (the exit routine may
    // run after this function has returned).
    QApplication app(argc, argv);
    // The menu entry the desktop matches the window to, for its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmo.Velmo"));
    // The player's video area is a native window; its sibling controls stay
    // drawn by Qt, so the transparent labels keep their see-through look.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static const ComponentScope programComponents;
    LogLifecycle("com initialise");

    // 2. The program-wide objects in their fixed order.
    ConstructProgramObjects();

    // 3. From here on the exit routine runs however the program ends.
    ArmExit(app);

    // 4. The module initialisers; the third makes the XMLHTTP object.
    ModuleInitialiserWithNothingToDo();
    ModuleInitialiserWithNothingToDo();
    if (!CreateProgramXmlHttp()) {
        LogLifecycle("end program 0");
        ExitRoutine::Run();
        return 0;
    }
    ModuleInitialiserWithNothingToDo();

    // 5. The main window, its creation step, then shown. The user's site
    // files go over the built-in ones first: the site list and the help text
    // come from them. A bad one is named in one box once the window shows.
    const std::vector<std::string> siteProblems = sites::LoadOverrides();
    QtDesktop desktop;
    MainWindow window(desktop, std::move(options.parse));
    LogLifecycle("window created");
    WindowCreated(window);
    window.show();
    LogLifecycle("window shown");
    QueueAfterShown(window, desktop, siteProblems, std::move(options.shown));

    // 6. The message loop until the program ends.
    LogLifecycle("message loop");
    const int code = app.exec();
    LogLifecycle("message loop ended");
    ExitRoutine::Run();
    return code;
}

}  // namespace velmo::app
