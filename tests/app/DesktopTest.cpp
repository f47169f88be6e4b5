// The Qt desktop services and the skin engine, in the test's QApplication.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>

#include <gtest/gtest.h>

#include "UrlRecorder.h"
#include "app/QtDesktop.h"
#include "app/SkinEngine.h"
#include "app/SkinFile.h"
#include "base/CodePage.h"

namespace velmo::app {
namespace {

// MessageBox must show a modal box titled with the caption, with the message as plain text, no
// message icon, a single OK button without an icon, and no parent widget.
TEST(QtDesktop, MessageBoxIsModalWithOneOkButtonNoIconAndNoOwner) {
    // Each field starts at the opposite of what the test expects, so a check passes only if the
    // timer callback found the box and overwrote that field.
    struct Seen {
        bool found = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Information;
        qsizetype buttons = 0;
        bool okButton = false;
        bool okIcon = true;
        bool messageIcon = true;
        bool owned = true;
        Qt::TextFormat format = Qt::RichText;
    } seen;
    // MessageBox blocks in a modal loop; this zero-delay timer is queued before the call, runs
    // inside that loop, records the open box and clicks OK so the call can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without an active modal QMessageBox nothing is recorded, and ASSERT_TRUE(seen.found)
        // below fails.
        if (!box) return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons().size();
        seen.okButton = box->button(QMessageBox::Ok) != nullptr;
        seen.okIcon = seen.okButton && !box->button(QMessageBox::Ok)->icon().isNull();
        seen.messageIcon = !box->iconPixmap().isNull();
        seen.owned = box->parent() != nullptr;
        seen.format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    // A style that puts icons on dialog buttons, as desktop themes do.
    struct IconButtonsStyle : QProxyStyle {
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* ret) const override {
            // Forcing this hint on puts an icon on the OK button of an ordinary box, so
            // EXPECT_FALSE(seen.okIcon) shows that MessageBox removes the button icon itself
            // rather than depending on the style in use.
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
            return QProxyStyle::styleHint(hint, option, widget, ret);
        }
    };
    // The former style's name is kept so the proxy can wrap a fresh instance of that style and the
    // same style can be set back once the box has closed.
    const QString formerStyle = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle(QStyleFactory::create(formerStyle)));
    QtDesktop desktop;
    // The message and caption go in as GBK and must come out as the same characters in Unicode;
    // the <b> tag must stay literal because the box uses plain text format.
    desktop.MessageBox(Gbk("解析出错！！！<b>x</b>"), Gbk("提示："));
    // Restored as soon as MessageBox returns, so later tests in this QApplication run under the
    // former style.
    QApplication::setStyle(formerStyle);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, QString::fromUtf8("提示："));
    EXPECT_EQ(seen.text, QString::fromUtf8("解析出错！！！<b>x</b>"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okButton);
    EXPECT_FALSE(seen.okIcon);
    EXPECT_FALSE(seen.messageIcon);
    EXPECT_FALSE(seen.owned);
    EXPECT_EQ(seen.format, Qt::PlainText);
}

// SetClipboardText converts the GBK text and overwrites whatever the clipboard held; an empty Text
// leaves the clipboard empty rather than keeping the previous address.
TEST(QtDesktop, ClipboardTakesPlainTextReplacingWhatWasThere) {
    QtDesktop desktop;
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    desktop.SetClipboardText(Gbk("http://v.example.cn/视频.mp4"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://v.example.cn/视频.mp4"));
    desktop.SetClipboardText(Text());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// An address counts as opened only when recorder.urls grows by exactly one during OpenAddress; the
// recorder is given these schemes, which covers both the accepted and the rejected cases.
TEST(QtDesktop, OpensWebAddressesOnly) {
    UrlRecorder recorder({"http", "https", "ftp", "file", "javascript", "smb"});
    QtDesktop desktop;
    struct Case {
        Text address;
        bool opened;
    };
    const Case cases[] = {
        {Text("http://www.example.cn/a.mp4"), true},
        {Text("HTTPS://www.example.cn/b?x=1&y=2"), true},
        {Gbk("http://www.example.cn/视频.mp4"), true},
        {Text("  http://www.example.cn/c.mp4  "), true},
        {Text(), false},
        {Text("http://"), false},
        {Text("file:///etc/passwd"), false},
        {Text("/usr/bin/xterm"), false},
        {Text("javascript:alert(1)"), false},
        {Text("ftp://www.example.cn/a.mp4"), false},
        {Text("smb://host/share"), false},
    };
    for (const Case& c : cases) {
        const auto before = recorder.urls.size();
        desktop.OpenAddress(c.address);
        // Every case must open either one URL or none, and IsOpenableAddress must give the same
        // answer for each address.
        EXPECT_EQ(recorder.urls.size() - before, c.opened ? 1u : 0u) << c.address.str();
        EXPECT_EQ(IsOpenableAddress(c.address), c.opened) << c.address.str();
    }
    // Four cases open: the two plain addresses, the GBK one and the space-padded one, in table
    // order. Index 2 is therefore the GBK address, and its path must hold the Chinese characters.
    ASSERT_EQ(recorder.urls.size(), 4u);
    EXPECT_EQ(recorder.urls[0], QUrl("http://www.example.cn/a.mp4"));
    EXPECT_EQ(recorder.urls[2].path(), QString::fromUtf8("/视频.mp4"));
}

// The application sheet set here stands for the look before the engine. Attach replaces it, and
// both Detach and destroying the engine put it back.
TEST(SkinEngine, AttachesTheSkinAndDetachRestoresTheFormerLook) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    app->setStyleSheet(QStringLiteral("QLabel { color: green; }"));
    {
        SkinEngine engine;
        // Attach fails until Initialise has loaded a skin.
        EXPECT_FALSE(engine.Attach());  // nothing loaded yet
        ASSERT_TRUE(engine.Initialise(Bytes(MakeSkinFile("QPushButton { color: red; }"))));
        EXPECT_TRUE(engine.Attach());
        EXPECT_EQ(app->styleSheet(), QStringLiteral("QPushButton { color: red; }"));
        engine.Detach();
        EXPECT_EQ(app->styleSheet(), QStringLiteral("QLabel { color: green; }"));
        // Initialise also takes SkinData(), and the attached sheet must equal what ParseSkinFile
        // yields for those same bytes.
        ASSERT_TRUE(engine.Initialise(SkinData()));
        EXPECT_TRUE(engine.Attach());
        EXPECT_EQ(app->styleSheet().toStdString(), *ParseSkinFile(SkinData().view()));
    }  // destroying the engine detaches
    EXPECT_EQ(app->styleSheet(), QStringLiteral("QLabel { color: green; }"));

    // Bytes that fail to parse make Initialise return false and Attach keep failing, and they
    // leave the application sheet untouched.
    SkinEngine broken;
    EXPECT_FALSE(broken.Initialise(Bytes(std::string("SHE.garbage"))));
    EXPECT_FALSE(broken.Attach());
    EXPECT_EQ(app->styleSheet(), QStringLiteral("QLabel { color: green; }"));
    // Clears the sheet so later tests in the same QApplication start without it.
    app->setStyleSheet(QString());
}

}  // namespace
}  // namespace velmo::app
