// The window's 按钮1 drives the same parse command: the real widgets on Qt's
// offscreen platform, the demo server behind every host, and the recording
// desktop in place of real message boxes and the browser.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QDialog>
#include <QProgressBar>

#include <chrono>
#include <deque>
#include <functional>

#include "SiteTestSupport.h"
#include "app/MainWindow.h"
#include "base/Pump.h"
#include "loopback/RawHttpServer.h"
#include "support/ProgressWatch.h"
#include "support/ScopedEnv.h"

namespace velmo::testing {
namespace {

class WindowParse : public SiteTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "sites_window_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }

    void Click(app::MainWindow& w, int site, const std::string& input) {
        qobject_cast<QComboBox*>(w.ControlWidget(controls::SiteList))->setCurrentIndex(site);
        w.SetText(controls::Address, Gbk(input));
        qobject_cast<QPushButton*>(w.ControlWidget(controls::ParseButton))->click();
    }

    static void ParseHandler(Form& form, Desktop& desktop) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ParseCommand(form, desktop, ParseHooks{});
        --depth;
    }
    static inline int depth = 0, maxDepth = 0;
};

TEST_F(WindowParse, ButtonFillsTheWindowsControls) {
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &WindowParse::ParseHandler);
    Click(w, 0, demo::Samples()[0].input);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[0].expected);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Title).view()), "夜店舞曲 慢摇串烧");
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Category).view()), "慢摇舞曲");

    // The window's own stream prefix feeds site 12.
    Click(w, 12, demo::Samples()[12].input);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[12].expected);

    Click(w, 8, demo::Samples()[8].input);
    EXPECT_EQ(w.ListCellText(2, 1).str(), "770230519");
    EXPECT_TRUE(desktop.Messages().empty());
}

// An address pasted or typed into 编辑框1 picks its site in 组合框1; a bare
// code, an unknown host and a text the program sets leave the pick alone,
// and so does anything typed while a parse runs.
TEST_F(WindowParse, PastedAddressPicksItsSite) {
    QLineEdit* edit = nullptr;
    bool typeDuringRun = false;
    RecordingDesktop desktop;
    app::MainWindow w(desktop, [&](Form& form, Desktop& d) {
        ParseHooks hooks;
        hooks.PlayResult = [&](Form&) {
            if (!typeDuringRun) return;
            typeDuringRun = false;
            edit->clear();
            QTest::keyClicks(edit, "weibo.com/tv/v/1");
        };
        ParseCommand(form, d, hooks);
    });
    auto* combo = qobject_cast<QComboBox*>(w.ControlWidget(controls::SiteList));
    edit = qobject_cast<QLineEdit*>(w.ControlWidget(controls::Address));
    ASSERT_EQ(combo->currentIndex(), 0);

    QApplication::clipboard()->setText("http://www.bilibili.com/video/av8901585/");
    edit->paste();
    ASSERT_EQ(edit->text(), "http://www.bilibili.com/video/av8901585/");
    EXPECT_EQ(combo->currentIndex(), 18);
    edit->clear();
    QTest::keyClicks(edit, "144459");
    EXPECT_EQ(combo->currentIndex(), 18);
    edit->clear();
    QApplication::clipboard()->setText("http://www.djye.com.example/");
    edit->paste();
    EXPECT_EQ(combo->currentIndex(), 18);
    edit->clear();
    QTest::keyClicks(edit, "M.DJKK.COM/dance/play/id/38721.html");
    EXPECT_EQ(combo->currentIndex(), 1);
    w.SetText(controls::Address, Gbk(demo::Samples()[15].input));
    EXPECT_EQ(combo->currentIndex(), 1);

    // Typed during a run of site 1: the run and the pick stay on site 1.
    typeDuringRun = true;
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_FALSE(typeDuringRun);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[1].expected);
    EXPECT_EQ(edit->text(), "weibo.com/tv/v/1");
    QTest::keyClicks(edit, "/");
    EXPECT_EQ(combo->currentIndex(), 15);
}

TEST_F(WindowParse, ClosedGateGoesThroughTheDesktop) {
    Sites().SetVersions("15", "15");
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &WindowParse::ParseHandler);
    Click(w, 3, demo::Samples()[3].input);
    ASSERT_EQ(desktop.Messages().size(), 1u);
    EXPECT_EQ(Utf8FromGbk(desktop.Messages()[0].text.view()), "当前不是最新版本");
    EXPECT_EQ(desktop.ExitCode(), 0);
    EXPECT_EQ(desktop.Opened().size(), 1u);
    EXPECT_TRUE(w.GetText(controls::Result).empty());
}

TEST_F(WindowParse, SecondClickDuringAFetchRunsNestedAndBothFinish) {
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &WindowParse::ParseHandler);
    auto* button = qobject_cast<QPushButton*>(w.ControlWidget(controls::ParseButton));
    // Queued now, delivered when the first run's page fetch lets the
    // window process its messages.
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    maxDepth = 0;
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_EQ(maxDepth, 2);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[1].expected);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Category).view()), "中文串烧");
    EXPECT_TRUE(desktop.Messages().empty());
}

// Site 1's page host answers only after a pause, so each run's page fetch
// blocks while clicks pile up. The window's pump is wrapped: each time a run
// lets the window process its messages, the next actions of the storm (up to
// a hundred clicks, or a close) are delivered there, as the event loop
// delivers the clicks that came in meanwhile, and the depth of runs is seen.
class ClickStorm : public WindowParse {
protected:
    void SetUp() override {
        WindowParse::SetUp();
        slow_ = std::make_unique<test::RawHttpServer>([](const test::RecordedRequest&) {
            test::Reply r;
            r.Send(test::MakeResponse(200, "OK", {"Content-Type: text/html"}, "<html>slow</html>"), 150);
            return r;
        });
        env_ = std::make_unique<test::ScopedEnv>("VELMO_CONNECT_TO", ConnectHostTo(hosts::DjhaihaiSite, slow_->Port()));
        handled = 0;
        deepest = 0;
        storm.clear();
    }
    void TearDown() override {
        env_.reset();
        slow_.reset();
        WindowParse::TearDown();
    }

    static void WatchAndStorm() {
        SetPumpHook([] {
            deepest = std::max(deepest, ParseRunDepth());
            for (int k = 0; k < 100 && !storm.empty(); ++k) {
                std::function<void()> action = std::move(storm.front());
                storm.pop_front();
                action();
            }
            QCoreApplication::processEvents();
        });
    }
    static void AddClicks(QPushButton* button, int n) {
        for (int i = 0; i < n; ++i) storm.push_back([button] { button->click(); });
    }
    static void CountingHandler(Form& form, Desktop& desktop) {
        ++handled;
        ParseCommand(form, desktop, ParseHooks{});
    }

    std::unique_ptr<test::RawHttpServer> slow_;
    std::unique_ptr<test::ScopedEnv> env_;
    static inline int handled = 0, deepest = 0;
    static inline std::deque<std::function<void()>> storm;
};

TEST_F(ClickStorm, RunsNestNoDeeperThanTheBoundAndTheRestAreDropped) {
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &ClickStorm::CountingHandler);
    WatchAndStorm();
    auto* button = qobject_cast<QPushButton*>(w.ControlWidget(controls::ParseButton));
    AddClicks(button, 1500);
    const auto started = std::chrono::steady_clock::now();
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_TRUE(storm.empty());
    EXPECT_EQ(handled, 1501);  // every click reached the handler...
    EXPECT_EQ(deepest, kMaxParseRunDepth);  // ...runs nested only this deep...
    // ...and only the runs that were allowed fetched the page.
    const size_t runs = slow_->RequestCount();
    EXPECT_GE(runs, static_cast<size_t>(kMaxParseRunDepth));
    EXPECT_LT(runs, 1501u / 10);
    EXPECT_EQ(ParseRunDepth(), 0);
    // Once the storm is over a click runs as before.
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_EQ(slow_->RequestCount(), runs + 1);
}

TEST_F(ClickStorm, ClosingDuringTheStormEndsIt) {
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &ClickStorm::CountingHandler);
    w.show();
    WatchAndStorm();
    auto* button = qobject_cast<QPushButton*>(w.ControlWidget(controls::ParseButton));
    AddClicks(button, 1);
    storm.push_back([&w] { w.close(); });
    AddClicks(button, 300);
    const auto started = std::chrono::steady_clock::now();
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_TRUE(storm.empty());
    EXPECT_FALSE(w.isVisible());
    // The click before the close ran nested; those after it were dropped.
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(slow_->RequestCount(), 2u);
}

// Site 5 in the shown window with its media host sent to a server of the
// test's own, and a good file of an earlier run in the download folder.
class QingfengInTheWindow : public WindowParse {
protected:
    void SetUp() override {
        WindowParse::SetUp();
        WriteEarlierQingfengFile();
    }
    // The media, its length announced, in `parts` pieces `gapMs` apart.
    void ServeMedia(const std::string& bytes, int parts, int gapMs) {
        env_.reset();  // restores the variable before it is set again
        media_ = std::make_unique<test::RawHttpServer>([&bytes, parts, gapMs](const test::RecordedRequest&) {
            test::Reply r;
            r.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n");
            const size_t part = bytes.size() / parts;
            for (int i = 0; i < parts; ++i)
                r.Send(bytes.substr(i * part, i == parts - 1 ? std::string::npos : part), gapMs);
            return r;
        });
        env_ = std::make_unique<test::ScopedEnv>("VELMO_CONNECT_TO", ConnectHostTo(hosts::QingfengMedia, media_->Port()));
    }
    void TearDown() override {
        env_.reset();
        media_.reset();
        WindowParse::TearDown();
    }
    std::unique_ptr<test::RawHttpServer> media_;
    std::unique_ptr<test::ScopedEnv> env_;
};

TEST_F(QingfengInTheWindow, ASlowDownloadShowsItsProgressAndLandsWholeAFastOneShowsNothing) {
    std::string bytes(size_t{3} << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 / 7);
    for (int gapMs : {0, 100}) {
        SCOPED_TRACE(gapMs ? "slow" : "fast");
        ServeMedia(bytes, 16, gapMs);
        RecordingDesktop desktop;
        app::MainWindow w(desktop, &WindowParse::ParseHandler);
        w.show();
        test::ProgressWatch watch;
        Click(w, 5, "144459");
        EXPECT_EQ(watch.Seen(), gapMs > 0);
        if (gapMs) {
            EXPECT_EQ(watch.host, QStringLiteral("正在从 %1 接收数据").arg(hosts::QingfengMedia));
            EXPECT_EQ(watch.barMaximum, 100);
            EXPECT_TRUE(watch.bytes.endsWith(QStringLiteral(" / 3.0 MB"))) << watch.bytes.toStdString();
        }
        EXPECT_TRUE(desktop.Messages().empty());
        EXPECT_TRUE(QingfengFile() == bytes);
        EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
        EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[5].expected);
    }
}

TEST_F(QingfengInTheWindow, EscapeCancelsTheDownloadAndTheGoodFileStays) {
    // 30 MiB at about 3 MiB/s: ten seconds unless cancelled.
    const std::string bytes(size_t{30} << 20, 'm');
    ServeMedia(bytes, 100, 100);
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &WindowParse::ParseHandler);
    w.show();
    size_t filesWhileRunning = 0;
    test::ProgressWatch watch([&](QDialog& progress) {
        // Once part of it is on disk, beside the good file.
        if (progress.findChild<QProgressBar*>("bar")->value() < 1) return false;
        filesWhileRunning = DownloadedFiles().size();
        QTest::keyClick(&progress, Qt::Key_Escape);
        return true;
    });
    const auto started = std::chrono::steady_clock::now();
    Click(w, 5, "144459");
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(filesWhileRunning, 2u);  // the good file and the growing temporary one
    EXPECT_LT(std::chrono::duration<double>(ended - watch.ActedAt()).count(), 3.0);
    EXPECT_LT(ended - started, std::chrono::seconds(8));
    // The run went on as after any failed download.
    ASSERT_EQ(desktop.Messages().size(), 1u);
    EXPECT_NE(Utf8FromGbk(desktop.Messages()[0].text.view()).find("下载失败"), std::string::npos);
    EXPECT_EQ(Utf8FromGbk(w.GetText(controls::Result).view()), demo::Samples()[5].expected);
    EXPECT_EQ(QingfengFile(), kEarlierRun);
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
}

}  // namespace
}  // namespace velmo::testing
