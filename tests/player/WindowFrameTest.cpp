// Under a real X server (Xvfb), each engine shows the demo video's picture
// in its window: the test pauses on a frame and reads the screen back; and
// closing the window while a video starts leaves no video output drawing
// into it. On any other platform (the offscreen one of the plain test run)
// these are skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "player/EngineFixture.h"
#include "player/engines/FlvPlayer.h"
#include "player/engines/MediaPlayerControl.h"

namespace velmo::player {
namespace {

using test::kMediaHost;
using test::MediaServer;
using test::WaitFor;

// The share of pixels in the rectangle that are not near black.
double LitShare(const QImage& image, const QRect& r) {
    int lit = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 4)
        for (int x = r.left(); x <= r.right(); x += 4) {
            QColor c = image.pixelColor(x, y);
            ++all;
            if (c.red() + c.green() + c.blue() > 120) ++lit;
        }
    return all ? static_cast<double>(lit) / all : 0;
}

QImage GrabWindow(QWidget& window, const char* name) {
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    if (const char* dir = std::getenv("VELMO_SHOT_DIR")) shot.save(QString(dir) + "/" + name + ".png");
    return shot;
}

TEST(WindowFrameTest, EachEngineShowsAFrameOfTheDemoVideo) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    MediaServer server;
    const QRect video(4, 120, 520, 328);
    {
        QWidget window;
        window.resize(528, 452);
        window.show();
        MediaPlayerControl m;
        m.Create(&window, video.x(), video.y(), video.width(), video.height());
        ASSERT_TRUE(m.Backend()->Ok());
        m.SetUrl(Text(kMediaHost) + "/sample.mp4");
        ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
        m.PlayPause();  // pause on the first frames
        test::Spin(500);
        EXPECT_GT(LitShare(GrabWindow(window, "media-engine"), video), 0.5);
    }
    {
        QWidget window;
        window.resize(528, 452);
        window.show();
        FlvPlayer p;
        p.Create(&window, video.x(), video.y(), video.width(), video.height());
        p.SetUrl(Text(kMediaHost) + "/sample.flv");
        ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
        p.Play();  // pause
        test::Spin(500);
        EXPECT_GT(LitShare(GrabWindow(window, "movie-engine"), video), 0.5);
    }
}

// Closing the window (what quitting does to every window, before the
// program's exit steps run) destroys the engines' native windows. An output
// still drawing into them got X errors for windows that were gone, and the
// process could end from mpv's thread. The window is closed at moments
// spread over a video's start, as in the program: the Media Player engine
// plays, then stops while the movie engine opens its video.
TEST(WindowFrameTest, ClosingTheWindowClosesTheVideoOutputsFirst) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    MediaServer server;
    const QRect video(4, 120, 520, 328);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QWidget window;
        window.resize(528, 452);
        window.show();
        MediaPlayerControl m;
        FlvPlayer p;
        m.Create(&window, video.x(), video.y(), video.width(), video.height());
        p.Create(&window, video.x(), video.y(), video.width(), video.height());
        ASSERT_TRUE(m.Backend()->Ok() && p.Control().Backend()->Ok());
        m.SetUrl(Text(kMediaHost) + "/sample.mp4");
        ASSERT_TRUE(WaitFor([&] { return m.PlayState() == 3; }));
        // The player's swap: stopped, moved out of the way, hidden. Only the
        // window's end closes an output, not this.
        m.Stop();
        m.Move(-1, -1, 0, 0);
        m.Show(0);
        p.SetUrl(Text(kMediaHost) + "/clip.flv");
        test::Spin(20);
        ASSERT_TRUE(m.Backend()->Ok());
        if (round % 2 == 0)
            test::Spin(40 * round);  // while the output opens
        else
            ASSERT_TRUE(WaitFor([&] { return p.State() == 1; }));
        window.close();
        ASSERT_EQ(window.windowHandle()->handle(), nullptr) << "closing kept the native window";
        // Both outputs were closed before the windows went.
        EXPECT_FALSE(m.Backend()->Ok());
        EXPECT_FALSE(p.Control().Backend()->Ok());
        test::Spin(100);  // what a lingering output would have drawn
        // The engines take every call afterwards and play nothing.
        p.SetUrl(Text(kMediaHost) + "/clip.flv");
        m.SetUrl(Text(kMediaHost) + "/sample.mp4");
        test::Spin(50);
        EXPECT_EQ(m.PlayState(), 10);
        EXPECT_EQ(p.State(), 4);
    }
}

}  // namespace
}  // namespace velmo::player
