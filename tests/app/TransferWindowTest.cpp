// Blocking transfers in the window: each client's slow transfer shows the
// progress window (a fast one none), the figures it shows, Cancel in its
// three forms, the gate that keeps clicks from the main window while the
// main window keeps painting, and the session client left as it is.
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/MainWindow.h"
#include "app/TransferMeter.h"
#include "net/Clients.h"
#include "platform/Controls.h"
#include "platform/TransferLimits.h"
#include "player/core/XmlHttp.h"
#include "support/ProgressWatch.h"
#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::app {
namespace {

using Clock = std::chrono::steady_clock;
using test::ProgressWatch;

double SecondsFrom(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The fetches of the clients whose transfers hold the window's thread.
struct Client {
    const char* name;
    std::function<std::string(const Text& url)> fetch;
};

const Client kClients[] = {
    {"inet", [](const Text& url) { return HttpInetFetch(url).str(); }},
    {"object", [](const Text& url) { return HttpObjectFetch(url).str(); }},
    {"read file", [](const Text& url) { return HttpReadFile(url).str(); }},
    {"xmlhttp",
     [](const Text& url) {
         player::XmlHttpRequest xhr("MSXML2.XMLHTTP");
         xhr.open("GET", url);
         xhr.send();
         return xhr.responseBody().str();
     }},
};

// The page's body, 40 KiB with its length announced, in four parts: at once
// (delay 0) or a quarter of `slowMs` apart.
test::Reply Page(const std::string& body, int slowMs) {
    test::Reply r;
    r.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    const size_t part = body.size() / 4;
    for (size_t i = 0; i < 4; ++i) r.Send(body.substr(i * part, i == 3 ? std::string::npos : part), slowMs / 4);
    return r;
}

// A head, one byte, then nothing: only the low-speed floor (30 s) would end it.
test::Reply Stalling() {
    return test::Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\na").Repeat("", -1, 1000);
}

class TransferWindow : public ::testing::Test {
protected:
    void SetUp() override { ResumeTransfers(); }

    // Runs the parse handler from a click on 按钮1 of a shown window, as the
    // program does, and counts the runs.
    void ClickParse() { QTest::mouseClick(Button(controls::ParseButton), Qt::LeftButton); }
    QPushButton* Button(const char* name) { return qobject_cast<QPushButton*>(window.ControlWidget(name)); }

    test::FakeDesktop desktop;
    std::function<void(Form&)> run;
    int runs = 0;
    MainWindow window{desktop, [this](Form& f, Desktop&) {
                          ++runs;
                          if (run) run(f);
                      }};
};

TEST_F(TransferWindow, ASlowTransferShowsTheProgressWindowAndAFastOneNone) {
    const std::string body(40 * 1024, 'x');
    window.show();
    for (const Client& c : kClients) {
        for (int slowMs : {0, 1600}) {
            SCOPED_TRACE(std::string(c.name) + (slowMs ? " slow" : " fast"));
            test::RawHttpServer server([&](const test::RecordedRequest&) { return Page(body, slowMs); });
            test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
            ProgressWatch watch;
            std::string got;
            run = [&](Form&) { got = c.fetch("http://slow.example.com/page.html"); };
            ClickParse();
            // The host does not change what the call returns.
            EXPECT_EQ(got, body);
            EXPECT_EQ(watch.Seen(), slowMs > 0);
            EXPECT_EQ(test::VisibleProgressWindow(), nullptr);  // gone with its transfer
            if (!slowMs) continue;
            EXPECT_EQ(watch.host, QStringLiteral("正在从 slow.example.com 接收数据"));
            // The length is announced: a bar of 100, the bytes of 40 KB.
            EXPECT_EQ(watch.barMaximum, 100);
            EXPECT_TRUE(watch.bytes.endsWith(QStringLiteral(" / 40.0 KB"))) << watch.bytes.toStdString();
        }
    }
    EXPECT_EQ(runs, 8);
}

TEST_F(TransferWindow, WithoutALengthTheBarOnlyShowsLife) {
    window.show();
    test::RawHttpServer server([](const test::RecordedRequest&) {
        return test::Reply().Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome").Send(" more", 1200).Close();
    });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    // What it shows while the first part is in.
    QString bytes;
    int barMaximum = -1;
    ProgressWatch watch([&](QDialog&) {
        bytes = watch.bytes;
        barMaximum = watch.barMaximum;
        return true;
    });
    std::string got;
    run = [&](Form&) { got = HttpInetFetch("http://nolength.example.com/").str(); };
    ClickParse();
    EXPECT_EQ(got, "some more");
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(barMaximum, 0);  // a busy bar, no percentage
    EXPECT_EQ(bytes, QStringLiteral("已接收 4 字节"));
}

TEST_F(TransferWindow, CancelEndsTheTransferAtOnceAndTheRunGoesOnWithTheFailure) {
    struct Way {
        const char* name;
        std::function<void(QDialog&)> cancel;
    } ways[] = {
        {"button", [](QDialog& w) { QTest::mouseClick(w.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton); }},
        {"escape", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close", [](QDialog& w) { w.close(); }},
        // Keys go to the progress window even while the main window has them.
        {"escape on the main window", [this](QDialog&) { QTest::keyClick(&window, Qt::Key_Escape); }},
    };
    window.show();
    test::RawHttpServer server([](const test::RecordedRequest&) { return Stalling(); });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    for (const Way& way : ways) {
        for (const Client& c : kClients) {
            SCOPED_TRACE(std::string(way.name) + " " + c.name);
            ProgressWatch watch([&](QDialog& w) {
                way.cancel(w);
                return true;
            });
            std::string got = "not run";
            Clock::time_point returned{};
            bool wentOn = false;
            run = [&](Form&) {
                got = c.fetch("http://stalled.example.com/");
                returned = Clock::now();
                wentOn = true;
            };
            ClickParse();
            ASSERT_TRUE(watch.Seen());
            EXPECT_TRUE(wentOn);
            EXPECT_EQ(got, "");  // the failure result of each client
            // Without the cancel the fetch would take the 30 s floor.
            EXPECT_LT(SecondsFrom(watch.ActedAt(), returned), 3.0);
            EXPECT_EQ(test::VisibleProgressWindow(), nullptr);
        }
    }
    // Only that transfer ended: the next one runs.
    EXPECT_FALSE(TransfersAborted());
}

TEST_F(TransferWindow, NoClickReachesTheMainWindowWhileItPaints) {
    window.show();
    test::RawHttpServer server([](const test::RecordedRequest&) {
        return test::Reply().Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\no").Send("k", 1500);
    });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    auto* result = qobject_cast<QLineEdit*>(window.ControlWidget(controls::Result));
    int paints = 0, secondRuns = 0;
    struct PaintCounter : QObject {
        int& n;
        explicit PaintCounter(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } counter(paints);
    result->installEventFilter(&counter);
    window.SetText(controls::Result, "http://a.example.com/x.mp4");
    ProgressWatch watch([&](QDialog&) {
        // Clicks and keys on the main window while the progress window is up.
        QTest::mouseClick(Button(controls::ParseButton), Qt::LeftButton);
        QTest::keyClick(Button(controls::ParseButton), Qt::Key_Space);
        QTest::mouseClick(Button(controls::CopyButton), Qt::LeftButton);
        // Something changes on the main window meanwhile: it is drawn.
        paints = 0;
        result->setText(QStringLiteral("changed during the transfer"));
        return true;
    });
    std::string got;
    run = [&](Form&) {
        if (runs > 1) {
            ++secondRuns;
            return;
        }
        // A click before the progress window shows is no different.
        QTimer::singleShot(100, [this] { QTest::mouseClick(Button(controls::ParseButton), Qt::LeftButton); });
        got = HttpObjectFetch("http://slow.example.com/").str();
    };
    ClickParse();
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(got, "ok");
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(desktop.clipboard.empty());  // 复制视频地址 was not run either
    EXPECT_GT(paints, 0);
    // The clicks were dropped, not kept for later.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // Once the transfer is over, a click runs again.
    run = nullptr;
    ClickParse();
    EXPECT_EQ(runs, 2);
}

TEST_F(TransferWindow, ClosingTheMainWindowIsNoClickAndGoesThrough) {
    window.show();
    test::RawHttpServer server([](const test::RecordedRequest&) { return Stalling(); });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    // As the window manager asks: a close event to the main window's window.
    ProgressWatch watch([&](QDialog&) {
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
        // The program's reaction to its last window closing.
        AbortTransfers();
        return true;
    });
    Clock::time_point returned{};
    run = [&](Form&) {
        HttpInetFetch("http://stalled.example.com/");
        returned = Clock::now();
    };
    ClickParse();
    ASSERT_TRUE(watch.Seen());
    EXPECT_FALSE(window.isVisible());
    EXPECT_LT(SecondsFrom(watch.ActedAt(), returned), 3.0);
    ResumeTransfers();
}

TEST_F(TransferWindow, TheSessionClientShowsNothing) {
    window.show();
    test::RawHttpServer server([](const test::RecordedRequest&) {
        return test::Reply().Send(test::MakeResponse(200, "OK", {}, "<html>late</html>"), 1200);
    });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    ProgressWatch watch;
    Text got;
    run = [&](Form&) { got = HttpSessionFetch("http://session.example.com/"); };
    ClickParse();
    EXPECT_EQ(got.str(), "<html>late</html>");
    EXPECT_FALSE(watch.Seen());
}

TEST(TransferMeterTexts, BytesShareRateAndTimeLeft) {
    struct Case {
        const char* what;
        std::vector<std::tuple<double, uint64_t, uint64_t>> readings;  // seconds, received, expected
        const char* bytes;
        int percent;
        const char* rate;
    } cases[] = {
        {"nothing yet", {{0.5, 0, 0}}, "已接收 0 字节", -1, ""},
        {"no length", {{0.5, 1000, 0}, {1.5, 3048, 0}}, "已接收 3.0 KB", -1, "2.0 KB/秒"},
        // The wait before the first byte does not count against the rate.
        {"halfway", {{5.0, 1 << 20, 30u << 20}, {6.0, 4u << 20, 30u << 20}}, "已接收 4.0 MB / 30.0 MB", 13,
         "3.0 MB/秒，剩余 9 秒"},
        {"too early for a rate", {{0.5, 100, 1000}, {0.7, 500, 1000}}, "已接收 500 字节 / 1000 字节", 50, ""},
        {"minutes left", {{1, 1, 150u << 20}, {2, (1u << 20) + 1, 150u << 20}}, "已接收 1.0 MB / 150.0 MB", 0,
         "1.0 MB/秒，剩余 2 分 29 秒"},
        {"more than announced", {{1, 10, 100}, {2, 300, 100}}, "已接收 300 字节 / 100 字节", 100, "290 字节/秒"},
        // A redirect starts the body again: the rate starts over with it.
        {"body started over", {{1, 5000, 0}, {2, 9000, 0}, {3, 100, 0}}, "已接收 100 字节", -1, ""},
        {"just under a unit", {{1, 1048575, 0}}, "已接收 1.0 MB", -1, ""},
    };
    for (const Case& c : cases) {
        TransferMeter meter;
        for (const auto& [s, received, expected] : c.readings) meter.Read(s, received, expected);
        const TransferTexts t = meter.Texts();
        EXPECT_EQ(t.bytes, c.bytes) << c.what;
        EXPECT_EQ(t.percent, c.percent) << c.what;
        EXPECT_EQ(t.rate, c.rate) << c.what;
    }
    EXPECT_EQ(DurationText(3725), "1 小时 2 分");
}

}  // namespace
}  // namespace velmo::app
