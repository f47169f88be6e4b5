// Start-up and exit of the whole program, each case in a child process of
// its own (the exit routine ends the process): the ProgID switch-off cases,
// closing the window, and ending the program from a command, nested or not.
// The child writes its lifecycle record to standard error, which the
// parent compares line by line.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Lifecycle.h"
#include "app/Startup.h"
#include "net/Clients.h"
#include "platform/Components.h"
#include "platform/Controls.h"
#include "base/Pump.h"
#include "support/LifecycleLog.h"
#include "loopback/RawHttpServer.h"

namespace velmo::app {
namespace {

using test::Lines;
using test::LifecycleIs;

Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Lines kObjects = {"com initialise",       "construct player tree", "construct xmlhttp holder",
                        "construct skin engine", "skin loaded",           "construct subclass table",
                        "exit routine registered"};
const Lines kFirstProgId = {"xmlhttp MSXML2.XMLHTTP: created"};
const Lines kWindow = {"window created", "skin attached", "embed player", "window shown", "message loop"};
const Lines kExit = {"exit: destroy player", "exit: release xmlhttp", "exit: destroy skin engine",
                     "exit: free subclass table"};

// Runs the program in this (child) process and ends it with its exit code.
[[noreturn]] void RunProgram(const char* disabledProgIds, std::function<void(MainWindow&, Desktop&)> shown,
                             ParseHandler parse = nullptr) {
    setenv("VELMO_STARTUP_LOG", "-", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (disabledProgIds) setenv("VELMO_DISABLE_PROGIDS", disabledProgIds, 1);
    else unsetenv("VELMO_DISABLE_PROGIDS");
    int argc = 1;
    char arg0[] = "velmo";
    char* argv[] = {arg0, nullptr};
    StartupOptions options;
    options.parse = std::move(parse);
    options.shown = std::move(shown);
    std::exit(RunApplication(argc, argv, std::move(options)));
}

void Click(MainWindow& window, const char* button) {
    qobject_cast<QPushButton*>(window.ControlWidget(button))->click();
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Startup, WithNoXmlHttpProgIdTheWindowIsNeverShownAndTheExitCodeIsZero) {
    const Lines expected = Concat({kObjects,
                                   {"xmlhttp MSXML2.XMLHTTP: failed", "xmlhttp Microsoft.XMLHTTP: failed",
                                    "xmlhttp MSXML2.ServerXMLHTTP.6.0: failed",
                                    "xmlhttp MSXML2.ServerXMLHTTP.5.0: failed", "end program 0"},
                                   kExit});
    EXPECT_EXIT(RunProgram("MSXML2.XMLHTTP, Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.6.0,MSXML2.ServerXMLHTTP.5.0",
                           [](MainWindow&, Desktop&) { LogLifecycle("test: shown"); }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
}

TEST_F(Startup, OnlyTheThirdProgIdIsEnoughAfterTwoFailedAttempts) {
    const Lines expected = Concat({kObjects,
                                   {"xmlhttp MSXML2.XMLHTTP: failed", "xmlhttp Microsoft.XMLHTTP: failed",
                                    "xmlhttp MSXML2.ServerXMLHTTP.6.0: created"},
                                   kWindow,
                                   {"test: object MSXML2.ServerXMLHTTP.6.0", "message loop ended"},
                                   kExit});
    EXPECT_EXIT(RunProgram("MSXML2.XMLHTTP,Microsoft.XMLHTTP,MSXML2.ServerXMLHTTP.5.0",
                           [](MainWindow& window, Desktop&) {
                               if (ProgramXmlHttp()) LogLifecycle("test: object " + ProgramXmlHttp()->ProgId());
                               window.close();
                           }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
}

TEST_F(Startup, ClosingTheWindowRunsTheExitRoutineOnceInOrder) {
    const Lines expected = Concat({kObjects, kFirstProgId, kWindow,
                                   {"test: visible and skinned", "message loop ended"}, kExit});
    EXPECT_EXIT(RunProgram(nullptr,
                           [](MainWindow& window, Desktop&) {
                               auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
                               if (window.isVisible() && !app->styleSheet().isEmpty()) {
                                   LogLifecycle("test: visible and skinned");
                               }
                               window.close();
                           }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
}

TEST_F(Startup, EndingTheProgramFromACommandRunsTheExitRoutineOnceAndNeverReturns) {
    const Lines expected =
        Concat({kObjects, kFirstProgId, kWindow, {"test: parse", "end program 7"}, kExit});
    EXPECT_EXIT(RunProgram(nullptr, [](MainWindow& window, Desktop&) { Click(window, controls::ParseButton); },
                           [](Form&, Desktop& desktop) {
                               LogLifecycle("test: parse");
                               desktop.EndProgram(7);
                               LogLifecycle("test: returned from EndProgram");
                           }),
                ::testing::ExitedWithCode(7), LifecycleIs(expected));
}

TEST_F(Startup, EndingTheProgramFromANestedCommandStopsBothRuns) {
    // The first click pumps messages, as a long fetch does; a second click
    // arrives inside it and ends the program. Neither run may go on.
    const Lines expected = Concat(
        {kObjects, kFirstProgId, kWindow, {"test: parse 1", "test: parse 2", "end program 5"}, kExit});
    EXPECT_EXIT(RunProgram(nullptr, [](MainWindow& window, Desktop&) { Click(window, controls::ParseButton); },
                           [depth = 0](Form& form, Desktop& desktop) mutable {
                               const int mine = ++depth;
                               LogLifecycle("test: parse " + std::to_string(mine));
                               if (mine == 1) {
                                   auto& window = dynamic_cast<MainWindow&>(form);
                                   QTimer::singleShot(0, &window, [&window] { Click(window, controls::ParseButton); });
                                   for (int i = 0; i < 50; ++i) ProcessPendingMessages();
                                   LogLifecycle("test: outer run went on");
                                   return;
                               }
                               desktop.EndProgram(5);
                               LogLifecycle("test: inner run went on");
                           }),
                ::testing::ExitedWithCode(5), LifecycleIs(expected));
}

TEST_F(Startup, OtherWaysOutStillRunTheExitRoutineOnce) {
    // A termination signal leaves the message loop like a closed window; a
    // plain exit() from anywhere runs the routine from the exit handlers.
    const Lines bySignal = Concat({kObjects, kFirstProgId, kWindow, {"signal", "message loop ended"}, kExit});
    EXPECT_EXIT(RunProgram(nullptr, [](MainWindow&, Desktop&) { std::raise(SIGTERM); }),
                ::testing::ExitedWithCode(0), LifecycleIs(bySignal));
    const Lines byExit = Concat({kObjects, kFirstProgId, kWindow, kExit});
    EXPECT_EXIT(RunProgram(nullptr, [](MainWindow&, Desktop&) { std::exit(3); }), ::testing::ExitedWithCode(3),
                LifecycleIs(byExit));
}

// A server that answers with a head and then nothing: only the low-speed
// floor (30 s) would end a fetch from it, unless the program's exit does.
std::unique_ptr<test::RawHttpServer> StallingServer() {
    return std::make_unique<test::RawHttpServer>([](const test::RecordedRequest&) {
        return test::Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\na").Repeat("", -1, 1000);
    });
}

// Runs the program with every host sent to a stalling server; its command
// starts `meanwhile`, then blocks in a fetch that lets no click through and
// goes on to a second fetch, each step in the record.
[[noreturn]] void RunFetchingTwice(std::function<void(MainWindow&)> meanwhile) {
    auto server = StallingServer();
    setenv("VELMO_CONNECT_TO", server->ConnectToAll().c_str(), 1);
    RunProgram(nullptr, [](MainWindow& window, Desktop&) { Click(window, controls::ParseButton); },
               [meanwhile](Form& form, Desktop&) {
                   meanwhile(dynamic_cast<MainWindow&>(form));
                   LogLifecycle("test: fetching");
                   HttpObjectFetch("http://stalled.test/");
                   LogLifecycle("test: fetch ended");
                   HttpInetFetch("http://stalled.test/again");
                   LogLifecycle("test: second fetch ended");
               });
}

TEST_F(Startup, ATerminationSignalEndsACommandBlockedInAFetch) {
    // SIGTERM arrives during the first fetch and is seen by the loop that
    // keeps the window drawn. The fetch must end at once, the next one must
    // not go out, and the program ends through the loop.
    const Lines expected = Concat({kObjects, kFirstProgId, kWindow,
                                   {"test: fetching", "signal", "test: fetch ended", "test: second fetch ended",
                                    "message loop ended"},
                                   kExit});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(RunFetchingTwice([](MainWindow&) {
                    std::thread([] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(500));
                        ::kill(::getpid(), SIGTERM);
                    }).detach();
                }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
    // Without the abort the fetch alone would take the 30 s floor.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(Startup, ClosingTheWindowDuringATransferEndsTheProgram) {
    // The window is closed as the window manager closes it during the first
    // fetch, its progress window up by then: the fetch ends, the next one
    // does not go out, and the program ends.
    const Lines expected = Concat({kObjects, kFirstProgId, kWindow,
                                   {"test: fetching", "test: fetch ended", "test: second fetch ended",
                                    "message loop ended"},
                                   kExit});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(RunFetchingTwice([](MainWindow& window) {
                    QTimer::singleShot(800, &window, [&window] {
                        QCloseEvent close;
                        QCoreApplication::sendEvent(window.windowHandle(), &close);
                    });
                }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(Startup, ClosingTheWindowInsideACommandEndsItsLaterFetchesAtOnce) {
    // The command lets messages through (as the session client does), the
    // window is closed meanwhile, and the command goes on to fetch: that
    // fetch must not hold the program that is ending.
    const Lines expected = Concat({kObjects, kFirstProgId, kWindow,
                                   {"test: closed", "test: fetch ended", "message loop ended"}, kExit});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            auto server = StallingServer();
            setenv("VELMO_CONNECT_TO", server->ConnectToAll().c_str(), 1);
            RunProgram(nullptr, [](MainWindow& window, Desktop&) { Click(window, controls::ParseButton); },
                       [](Form& form, Desktop&) {
                           auto& window = dynamic_cast<MainWindow&>(form);
                           QTimer::singleShot(0, &window, [&window] { window.close(); });
                           for (int i = 0; i < 50; ++i) ProcessPendingMessages();
                           LogLifecycle(window.isVisible() ? "test: still open" : "test: closed");
                           HttpSessionFetch("http://stalled.test/");
                           LogLifecycle("test: fetch ended");
                       });
        },
        ::testing::ExitedWithCode(0), LifecycleIs(expected));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
}  // namespace velmo::app
