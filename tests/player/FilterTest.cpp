// The right-click filter on Qt's offscreen platform: once an engine is
// created in a window, right-clicks on the window's edit boxes reach
// nothing, a second engine adds no duplicate records, and the control's
// Show and SetVariable reach the window and the movie.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>

#include "player/engines/FlvPlayer.h"
#include "player/engines/MediaPlayerControl.h"
#include "player/engines/RightClickFilter.h"

namespace velmo::player {
namespace {

// An edit box that counts what reaches it.
class CountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int presses = 0, releases = 0, menus = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        ++presses;
        QLineEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        ++releases;
        QLineEdit::mouseReleaseEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        ++menus;
        e->accept();  // no real menu in a test
    }
};

void RightClick(QWidget* w) {
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &menu);
}

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(528, 452);
        edit = new CountingEdit(&window);
        edit->setGeometry(4, 4, 200, 24);
        window.show();
    }
    void TearDown() override { FreeSubclassTable(); }

    QWidget window;
    CountingEdit* edit = nullptr;
};

TEST_F(FilterTest, RightClicksOnTheWindowsEditBoxReachNothing) {
    RightClick(edit);
    ASSERT_EQ(edit->presses, 1);  // before any engine, they do
    ASSERT_EQ(edit->menus, 1);

    FlvPlayer flash;
    flash.Create(&window, 4, 120, 520, 328);
    ASSERT_NE(flash.Control().Window(), nullptr);
    RightClick(edit);
    RightClick(flash.Control().Window());
    EXPECT_EQ(edit->presses, 1);
    EXPECT_EQ(edit->releases, 1);
    EXPECT_EQ(edit->menus, 1);
    // The left button is left alone.
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->presses, 2);

    // Once the table is freed at exit, the widgets get the default handling.
    FreeSubclassTable();
    RightClick(edit);
    EXPECT_EQ(edit->presses, 3);
    EXPECT_EQ(edit->menus, 2);
}

TEST_F(FilterTest, ASecondEngineAddsNoDuplicateRecords) {
    std::vector<std::pair<int, int>> clicks;
    FlvPlayer first;
    first.Create(&window, 4, 120, 520, 328, [&](int x, int y) { clicks.push_back({x, y}); });
    const size_t records = SubclassRecordCount();
    EXPECT_GE(records, 3u);  // the window, the edit box and the video window at least

    // A second engine in the same window takes over only its own new window.
    FlvPlayer second;
    second.Create(&window, 4, 120, 520, 328);
    EXPECT_EQ(SubclassRecordCount(), records + 1);
    MediaPlayerControl media;
    EXPECT_EQ(media.Create(&window, 4, 120, 520, 328), 1);
    EXPECT_EQ(SubclassRecordCount(), records + 2);

    // The edit box keeps its first record and callback.
    QTest::mousePress(edit, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(7, 9));
    EXPECT_EQ(edit->presses, 0);
    EXPECT_FALSE(FindSubclassRecord(nullptr).window);
}

TEST_F(FilterTest, ShowMoveAndVariablesReachTheWindowAndTheMovie) {
    FlvPlayer flash;
    flash.Create(&window, 4, 120, 520, 328);
    QWidget* video = flash.Control().Window();
    EXPECT_EQ(flash.ParentWindow(), &window);
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(flash.Show(2), 0);
    EXPECT_FALSE(video->isVisible());
    EXPECT_EQ(flash.Show(1), 1);
    EXPECT_TRUE(video->isVisible());
    flash.Move(-1, -1, 0, 0);
    EXPECT_EQ(video->geometry(), QRect(-1, -1, 0, 0));
    EXPECT_EQ(flash.Control().Width(), 0);
    flash.Control().SetVariable("playkz", "stop");
    EXPECT_EQ(flash.Control().GetVariable("playkz"), Text("stop"));
    EXPECT_EQ(flash.Control().AllowFullScreen(), Text("true"));
    EXPECT_EQ(flash.Control().ReadyState(), 4);

    MediaPlayerControl media;
    media.Create(&window, 4, 120, 520, 328);
    EXPECT_EQ(media.Show(0), 0);
    EXPECT_FALSE(media.Window()->isVisible());
    media.Move(4, 120, 520, 328);
    EXPECT_EQ(media.Window()->geometry(), QRect(4, 120, 520, 328));
}

}  // namespace
}  // namespace velmo::player
