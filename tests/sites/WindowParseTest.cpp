// The window's 按钮1 drives the same parse command: the real widgets on Qt's
// offscreen platform, the demo server behind every host, and the recording
// desktop in place of real message boxes and the browser.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include "SiteTestSupport.h"
#include "app/MainWindow.h"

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
        qobject_cast<QComboBox*>(w.ControlWidget("组合框1"))->setCurrentIndex(site);
        w.SetText("编辑框1", Gbk(input));
        qobject_cast<QPushButton*>(w.ControlWidget("按钮1"))->click();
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
    EXPECT_EQ(Utf8FromGbk(w.GetText("编辑框2").view()), demo::Samples()[0].expected);
    EXPECT_EQ(Utf8FromGbk(w.GetText("透明标签1").view()), "夜店舞曲 慢摇串烧");
    EXPECT_EQ(Utf8FromGbk(w.GetText("透明标签2").view()), "慢摇舞曲");

    // The window's own stream prefix feeds site 12.
    Click(w, 12, demo::Samples()[12].input);
    EXPECT_EQ(Utf8FromGbk(w.GetText("编辑框2").view()), demo::Samples()[12].expected);

    Click(w, 8, demo::Samples()[8].input);
    EXPECT_EQ(w.ListCellText(2, 1).str(), "770230519");
    EXPECT_TRUE(desktop.Messages().empty());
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
    EXPECT_TRUE(w.GetText("编辑框2").empty());
}

TEST_F(WindowParse, SecondClickDuringAFetchRunsNestedAndBothFinish) {
    RecordingDesktop desktop;
    app::MainWindow w(desktop, &WindowParse::ParseHandler);
    auto* button = qobject_cast<QPushButton*>(w.ControlWidget("按钮1"));
    // Queued now, delivered when the first run's page fetch lets the
    // window process its messages.
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    maxDepth = 0;
    Click(w, 1, demo::Samples()[1].input);
    EXPECT_EQ(maxDepth, 2);
    EXPECT_EQ(Utf8FromGbk(w.GetText("编辑框2").view()), demo::Samples()[1].expected);
    EXPECT_EQ(Utf8FromGbk(w.GetText("透明标签2").view()), "中文串烧");
    EXPECT_TRUE(desktop.Messages().empty());
}

}  // namespace
}  // namespace velmo::testing
