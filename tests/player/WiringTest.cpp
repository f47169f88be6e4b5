// The player in the window program: made first at start-up, embedded after
// the skin, destroyed first at exit; every parse plays through it (17, 16
// or 5 times) and 按钮2 plays 编辑框2. Recording engines stand in for the
// real ones, so what each engine was given can be checked.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "SiteTestSupport.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "app/PlayerSlots.h"
#include "app/Startup.h"
#include "platform/Controls.h"
#include "player/core/PlayerObject.h"
#include "player/core/RecordingEngines.h"
#include "support/LifecycleLog.h"

namespace velmo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The addresses both engines were given, in order.
std::vector<std::string> SetUrls(const player::EngineLog& log) {
    // Keeps only the SetUrl entries of either engine, in call order. rfind(prefix, 0) == 0 is a
    // starts-with test. The address after the prefix is turned from GBK into UTF-8, so it compares
    // with the samples' UTF-8 strings.
    std::vector<std::string> out;
    for (const std::string& call : log.calls) {
        for (const char* prefix : {"flash SetUrl ", "media SetUrl "})
            if (call.rfind(prefix, 0) == 0) out.push_back(Utf8FromGbk(call.substr(std::strlen(prefix))));
    }
    return out;
}

class PlayerWiring : public SiteTest {
protected:
    // Makes one QApplication for the whole suite, and only if none exists yet. argc and argv are
    // static because QApplication needs them to stay valid for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "player_wiring_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }

    // The engine maker must be installed before ConstructPlayerTree makes the engines. Both
    // recording engines share log_ and answers_, so one log holds the calls of both in their real
    // order. The PlayResult hook sends each parse's play steps to the program's player.
    void SetUp() override {
        SiteTest::SetUp();
        app::SetPlayerEngineMaker([this] {
            app::PlayerEngines e;
            e.flash = std::make_unique<player::RecordingFlashEngine>(log_, answers_);
            e.media = std::make_unique<player::RecordingMediaEngine>(log_, answers_);
            return e;
        });
        app::ConstructPlayerTree();
        DefaultParseHooks().PlayResult = &app::PlayResult;
        // The window's parse handler is the real ParseCommand, so the parse button runs the full
        // site parse.
        window_ = std::make_unique<app::MainWindow>(desktop_, [](Form& f, Desktop& d) { ParseCommand(f, d); });
        app::EmbedPlayer(*window_);
    }
    // Undoes SetUp in reverse order: window, then player tree. It then restores the default engine
    // maker and clears the hook, so no later test inherits the recording engines.
    void TearDown() override {
        window_.reset();
        app::DestroyPlayerTree();
        app::SetPlayerEngineMaker({});
        DefaultParseHooks().PlayResult = nullptr;
        SiteTest::TearDown();
    }

    void Click(const char* button) { qobject_cast<QPushButton*>(window_->ControlWidget(button))->click(); }
    // Chooses the site, puts the input into the address box, and clears the log, so that SetUrls
    // afterwards sees only this parse's calls. It then clicks parse through the real button.
    void ParseInWindow(int site, const std::string& input) {
        qobject_cast<QComboBox*>(window_->ControlWidget(controls::SiteList))->setCurrentIndex(site);
        window_->SetText(controls::Address, Gbk(input));
        log_->calls.clear();
        Click(controls::ParseButton);
    }

    // Shared with the engines the maker builds, which keep their own references to the log and
    // answers.
    std::shared_ptr<player::EngineLog> log_ = std::make_shared<player::EngineLog>();
    std::shared_ptr<player::EngineAnswers> answers_ = std::make_shared<player::EngineAnswers>();
    RecordingDesktop desktop_;
    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(PlayerWiring, EmbedPutsBothEnginesIntoTheMainWindowAtTheirPlace) {
    player::PlayerObject* player = app::ProgramPlayer();
    ASSERT_NE(player, nullptr);
    // The Media Player engine is created before the flash engine, and both are given the same
    // rectangle.
    EXPECT_THAT(log_->calls, ElementsAre("media Create 4 120 520 328", "flash Create 4 120 520 328"));
    EXPECT_EQ(player->ParentWindow(), static_cast<QWidget*>(window_.get()));
    EXPECT_EQ(player->Volume(), 100);
}

// Each site's sample through the window's parse button: sites 0-4 play the
// new address 17 times; a later site k plays what 编辑框2 held k - 4 times
// before its block and the new address 20 - k times after; site 9 with an
// address ends the run after 5 plays of the old one. (Site 8 fills its list
// and leaves 编辑框2 as it was.)
TEST_F(PlayerWiring, EveryParsePlaysThroughThePlayerAtItsPlaySteps) {
    const std::string old = "http://old.host/before.flv";
    for (const demo::Sample& sample : demo::Samples()) {
        // Resets the result box before every parse, so the plays made before a site's block have a
        // known address.
        window_->SetText(controls::Result, Gbk(old));
        ParseInWindow(sample.site, sample.input);
        const int k = sample.site;
        // Site 8 leaves the result box unchanged, so its later plays also repeat the old address.
        const std::string after = k == 8 ? old : sample.expected;
        std::vector<std::string> expected;
        // Worked counts: site 6 gives 2 plays of the old address then 14 of the new one. Sites 5
        // to 8 always total 16 plays, sites 0 to 4 give 17, and site 9 gives 5.
        if (k <= 4) {
            expected.assign(17, after);
        } else if (k == 9) {
            expected.assign(5, old);
        } else {
            expected.assign(static_cast<size_t>(k - 4), old);
            expected.insert(expected.end(), static_cast<size_t>(20 - k), after);
        }
        EXPECT_THAT(SetUrls(*log_), ElementsAreArray(expected)) << "site " << k;
    }
}

// All seventeen plays of the same address go to the Media Player engine. The flash engine receives
// none.
TEST_F(PlayerWiring, ASiteThreeParsePlaysItsAddressSeventeenTimesInOneEngineWithoutSwaps) {
    ParseInWindow(3, demo::Samples()[3].input);
    EXPECT_EQ(log_->mediaSetUrls, 17);
    EXPECT_EQ(log_->flashSetUrls, 0);
    // One swap to the Media Player engine at the first play, none after.
    EXPECT_EQ(std::count(log_->calls.begin(), log_->calls.end(), "media Show 1"), 1);
    // mediaUrl holds the last address given to the Media Player engine.
    EXPECT_EQ(Utf8FromGbk(log_->mediaUrl.view()), demo::Samples()[3].expected);
}

TEST_F(PlayerWiring, ThePlayButtonPlaysTheAddressBoxDirectly) {
    // The box holds "address|title". The play button plays only the part before '|' and stores the
    // part after it as the title.
    window_->SetText(controls::Result, Gbk("http://h/歌.mp3|歌名"));
    log_->calls.clear();
    Click(controls::PlayButton);
    EXPECT_THAT(SetUrls(*log_), ElementsAre("http://h/歌.mp3"));
    EXPECT_EQ(Utf8FromGbk(app::ProgramPlayer()->StoredTitle().view()), "歌名");
    // The box itself is left as it was.
    EXPECT_EQ(Utf8FromGbk(window_->GetText(controls::Result).view()), "http://h/歌.mp3|歌名");
}

// An engine maker that returns empty PlayerEngines builds a player with no engines. A parse still
// fills the result box. Playing leaves state 0 and an empty address, and shows no message.
TEST_F(PlayerWiring, WithoutEnginesParseAndPlayStillRunAndPlayNothing) {
    window_.reset();
    app::DestroyPlayerTree();
    app::SetPlayerEngineMaker([] { return app::PlayerEngines{}; });
    app::ConstructPlayerTree();
    window_ = std::make_unique<app::MainWindow>(desktop_, [](Form& f, Desktop& d) { ParseCommand(f, d); });
    app::EmbedPlayer(*window_);
    ParseInWindow(3, demo::Samples()[3].input);
    EXPECT_EQ(Utf8FromGbk(window_->GetText(controls::Result).view()), demo::Samples()[3].expected);
    Click(controls::PlayButton);
    EXPECT_EQ(app::ProgramPlayer()->State(), 0);
    EXPECT_TRUE(app::ProgramPlayer()->CurrentUrl().empty());
    EXPECT_TRUE(desktop_.Messages().empty());
}

TEST_F(PlayerWiring, AfterExitThePlayStepPlaysNothing) {
    // TearDown calls DestroyPlayerTree again after this, so a second call must be tolerated.
    app::DestroyPlayerTree();
    EXPECT_EQ(app::ProgramPlayer(), nullptr);
    window_->SetText(controls::Result, "http://h/a.flv");
    log_->calls.clear();
    Click(controls::PlayButton);
    // With no player, the play button reaches no engine at all.
    EXPECT_TRUE(log_->calls.empty());
}

#if VELMO_HAVE_ENGINES
// With the engines the program is built with (headless on the offscreen
// platform): the seventeen play steps of a parse set the same address
// seventeen times, and the media server sees it opened once.
TEST_F(PlayerWiring, AParseInTheWindowOpensTheMediaOnce) {
    window_.reset();
    app::DestroyPlayerTree();
    // Resetting the maker to empty here selects the engines the program is built with.
    app::SetPlayerEngineMaker({});
    app::ConstructPlayerTree();
    window_ = std::make_unique<app::MainWindow>(desktop_, [](Form& f, Desktop& d) { ParseCommand(f, d); });
    app::EmbedPlayer(*window_);

    const demo::Sample& sample = demo::Samples()[3];
    ParseInWindow(3, sample.input);
    ASSERT_EQ(Utf8FromGbk(window_->GetText(controls::Result).view()), sample.expected);
    const std::string path = sample.expected.substr(sample.expected.find('/', 7));
    // Counts only requests that read the file from its start: those with no Range header or with
    // "bytes=0-". Ranged reads further into the file do not count.
    auto opens = [&] {
        int n = 0;
        for (const auto& r : Requests()) {
            const std::string range = r.Header("Range");
            if (r.HostName() == hosts::YaotingMedia && r.path == path && (range.empty() || range == "bytes=0-")) ++n;
        }
        return n;
    };
    QElapsedTimer clock;
    clock.start();
    // Runs Qt events in 50 ms slices with short sleeps, so the engines' network and playback work
    // can progress on this thread while the test waits.
    auto pumpUntil = [&](auto done) {
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
    };
    // Gives up after 20 s without an open. In that case the count check below fails.
    pumpUntil([&] { return opens() > 0 || clock.elapsed() > 20000; });
    // A second open, were there one, would follow at once.
    const qint64 first = clock.elapsed();
    pumpUntil([&] { return clock.elapsed() > first + 1000; });
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(app::ProgramPlayer()->Engine(), 1);
    EXPECT_EQ(Utf8FromGbk(app::ProgramPlayer()->CurrentUrl().view()), sample.expected);
}
#endif

// ---- start-up and exit, in a child process each --------------------------------

// Engines that write their making, embedding and destruction into the
// program's lifecycle record, so the order against start-up and exit shows.
class LifecycleFlash : public player::RecordingFlashEngine {
public:
    LifecycleFlash(std::shared_ptr<player::EngineLog> l, std::shared_ptr<player::EngineAnswers> a)
        : RecordingFlashEngine(std::move(l), std::move(a)) {
        app::LogLifecycle("engine: flash made");
    }
    ~LifecycleFlash() override { app::LogLifecycle("engine: flash destroyed"); }
    void Create(player::WindowHandle p, int l, int t, int w, int h, player::RightClickCallback c) override {
        app::LogLifecycle("engine: flash create");
        RecordingFlashEngine::Create(p, l, t, w, h, std::move(c));
    }
    void SetUrl(const Text& address) override {
        app::LogLifecycle("engine: flash play " + address.str());
        RecordingFlashEngine::SetUrl(address);
    }
};

class LifecycleMedia : public player::RecordingMediaEngine {
public:
    LifecycleMedia(std::shared_ptr<player::EngineLog> l, std::shared_ptr<player::EngineAnswers> a)
        : RecordingMediaEngine(std::move(l), std::move(a)) {
        app::LogLifecycle("engine: media made");
    }
    ~LifecycleMedia() override { app::LogLifecycle("engine: media destroyed"); }
    int Create(player::WindowHandle p, int l, int t, int w, int h, player::RightClickCallback c) override {
        app::LogLifecycle("engine: media create");
        return RecordingMediaEngine::Create(p, l, t, w, h, std::move(c));
    }
};

using test::Lines;
using test::LifecycleIs;

// Runs only in the death-test child. It switches to the offscreen platform and clears
// VELMO_DISABLE_PROGIDS, so no component is disabled. The maker gives each run fresh lifecycle
// engines. std::exit carries RunApplication's result out as the exit code, and it runs the
// registered exit routine whose steps kExit expects.
[[noreturn]] void RunProgram(std::function<void(app::MainWindow&, Desktop&)> shown, app::ParseHandler parse) {
    setenv("VELMO_STARTUP_LOG", "-", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("VELMO_DISABLE_PROGIDS");
    app::SetPlayerEngineMaker([] {
        auto log = std::make_shared<player::EngineLog>();
        auto answers = std::make_shared<player::EngineAnswers>();
        app::PlayerEngines e;
        e.flash = std::make_unique<LifecycleFlash>(log, answers);
        e.media = std::make_unique<LifecycleMedia>(log, answers);
        return e;
    });
    DefaultParseHooks().PlayResult = &app::PlayResult;
    int argc = 1;
    char arg0[] = "velmo";
    char* argv[] = {arg0, nullptr};
    app::StartupOptions options;
    options.parse = std::move(parse);
    options.shown = std::move(shown);
    std::exit(app::RunApplication(argc, argv, std::move(options)));
}

// Start-up record up to the message loop. Both engines are made right after COM initialisation and
// before the player tree. They are created in the window only after the skin is attached, Media
// Player engine first.
const Lines kStart = {"com initialise",
                      "engine: flash made",
                      "engine: media made",
                      "construct player tree",
                      "construct xmlhttp holder",
                      "construct skin engine",
                      "skin loaded",
                      "construct subclass table",
                      "exit routine registered",
                      "xmlhttp MSXML2.XMLHTTP: created",
                      "window created",
                      "skin attached",
                      "engine: media create",
                      "engine: flash create",
                      "embed player",
                      "window shown",
                      "message loop"};
// Both engines are destroyed, flash first, before the player's own exit step and before the
// xmlhttp object, skin engine and subclass table are released.
const Lines kExit = {"engine: flash destroyed", "engine: media destroyed", "exit: destroy player",
                     "exit: release xmlhttp", "exit: destroy skin engine", "exit: free subclass table"};

Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class PlayerLifecycle : public ::testing::Test {
protected:
    // The threadsafe style starts the child by re-running the test binary. RunProgram therefore
    // starts in a fresh process instead of a fork of this one.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PlayerLifecycle, ThePlayerIsMadeFirstEmbeddedAfterTheSkinAndDestroyedFirst) {
    // One flash play of the address, then the message loop ends because the window was closed,
    // then the exit steps.
    const Lines expected =
        Concat({kStart, {"engine: flash play http://h/a.flv", "message loop ended"}, kExit});
    EXPECT_EXIT(RunProgram(
                    [](app::MainWindow& window, Desktop&) {
                        window.SetText(controls::Result, "http://h/a.flv");
                        qobject_cast<QPushButton*>(window.ControlWidget(controls::PlayButton))->click();
                        window.close();
                    },
                    nullptr),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
}

TEST_F(PlayerLifecycle, EndingTheProgramFromAParseDestroysThePlayerBeforeTheXmlHttpObject) {
    // Ending from inside the parse handler skips "message loop ended". The exit steps still run,
    // and the player goes before the xmlhttp object.
    const Lines expected = Concat({kStart, {"test: parse", "end program 0"}, kExit});
    EXPECT_EXIT(RunProgram([](app::MainWindow& window,
                              Desktop&) { qobject_cast<QPushButton*>(window.ControlWidget(controls::ParseButton))->click(); },
                           [](Form&, Desktop& desktop) {
                               app::LogLifecycle("test: parse");
                               desktop.EndProgram(0);
                           }),
                ::testing::ExitedWithCode(0), LifecycleIs(expected));
}

}  // namespace
}  // namespace velmo::testing
