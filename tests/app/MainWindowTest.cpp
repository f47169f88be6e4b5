// The main window on Qt's offscreen platform: layout, texts, fonts, the form
// operations and the wiring of the control events.
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/MainWindow.h"
#include "app/WindowTexts.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/DefaultPicture.h"
#include "base/Pump.h"

namespace velmo::app {
namespace {

// Builds a QString from UTF-8 literals for comparison with Qt widget texts, while Text values
// passed to the window are built with Gbk.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Each test gets a fresh desktop and window. The parse command is a lambda that only records the
// form and desktop it was given, so a test can tell whether a button started a parse.
class MainWindowTest : public ::testing::Test {
protected:
    test::FakeDesktop desktop;
    std::vector<std::pair<Form*, Desktop*>> parses;
    // window is declared after desktop and parses, so both exist when its constructor takes them,
    // and window, destroyed first, never outlives them.
    MainWindow window{desktop, [this](Form& f, Desktop& d) { parses.push_back({&f, &d}); }};

    // Looks up a control by name and casts it to the requested widget class; a widget of another
    // class gives null.
    template <class W>
    W* Get(const char* name) {
        return qobject_cast<W*>(window.ControlWidget(name));
    }
    QPushButton* Button(const char* name) { return Get<QPushButton>(name); }
    QTreeWidget* List() { return Get<QTreeWidget>(controls::List); }
};

// Position and size are checked after show(), as the window presents them.
TEST_F(MainWindowTest, TitleAndGeometry) {
    window.show();
    EXPECT_EQ(window.windowTitle(), U("Velmo视频音乐解析下载-V1.5版本"));
    EXPECT_EQ(window.pos(), QPoint(50, 50));
    EXPECT_EQ(window.size(), QSize(782, 640));
}

// Controls() lists the built controls in the order of their definitions, so row i here must match
// entry i in name, Qt class, parent widget and geometry relative to that parent.
TEST_F(MainWindowTest, ControlsHaveTheirNamesKindsAndPlacesInStorageOrder) {
    struct Row {
        const char* name;
        const char* qtClass;
        const char* parent;  // null: the window
        QRect rect;
    };
    // Rectangles of grouped controls are relative to their group box, and several rows lie outside
    // the 782 by 640 window; those hidden controls are checked further below.
    const Row rows[] = {
        {controls::Notice, "QPlainTextEdit", nullptr, {0, 520, 768, 80}},
        {controls::StreamPrefix6, "QLineEdit", nullptr, {824, 464, 376, 80}},
        {controls::StreamPrefix5, "QLineEdit", nullptr, {648, 760, 408, 88}},
        {controls::SecondCaption, "QLabel", nullptr, {8, 48, 88, 32}},
        {controls::SecondInput, "QLineEdit", nullptr, {96, 48, 284, 30}},
        {controls::SecondParseButton, "QPushButton", nullptr, {380, 52, 146, 25}},
        {controls::ListGroup, "QGroupBox", nullptr, {528, 1, 248, 87}},
        {controls::ListHint, "QLabel", controls::ListGroup, {8, 8, 232, 24}},
        {controls::List, "QTreeWidget", controls::ListGroup, {8, 29, 232, 50}},
        {controls::Help, "QPlainTextEdit", nullptr, {528, 90, 248, 422}},
        {controls::CommandGroup, "QGroupBox", nullptr, {5, 445, 515, 67}},
        {controls::OpenButton, "QPushButton", controls::CommandGroup, {328, 19, 168, 40}},
        {controls::CopyButton, "QPushButton", controls::CommandGroup, {11, 19, 168, 40}},
        {controls::PlayButton, "QPushButton", nullptr, {380, 86, 146, 25}},
        {controls::SiteList, "QComboBox", nullptr, {383, 25, 147, 20}},
        {controls::AddressCaption, "QLabel", nullptr, {5, 4, 48, 32}},
        {controls::Result, "QLineEdit", nullptr, {8, 83, 372, 30}},
        {controls::Category, "QLabel", nullptr, {1126, 368, 56, 31}},
        {controls::Picture, "QLabel", nullptr, {1561, 754, 100, 100}},
        {controls::Title, "QLabel", nullptr, {1008, 921, 520, 32}},
        {controls::ParseButton, "QPushButton", nullptr, {382, 0, 146, 25}},
        {controls::Address, "QLineEdit", nullptr, {61, 5, 315, 32}},
    };
    window.show();
    const auto& built = window.Controls();
    // The counts must match first, or the indexing below would run past the built list.
    ASSERT_EQ(built.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        QWidget* w = built[i].widget;
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(built[i].def->name, r.name);
        EXPECT_EQ(w->objectName(), U(r.name));
        EXPECT_STREQ(w->metaObject()->className(), r.qtClass);
        // A null parent in the table means the window itself.
        EXPECT_EQ(w->parentWidget(), r.parent ? window.ControlWidget(r.parent) : &window);
        EXPECT_EQ(w->geometry(), r.rect);
    }
}

// GetText must return each control's starting text as GBK, including the long texts from
// WindowTexts and the first site item for the combo box.
TEST_F(MainWindowTest, InitialTextsOfEveryControl) {
    struct Row {
        const char* name;
        Text text;
    };
    const Row rows[] = {
        {controls::Notice, NoticeText()},
        {controls::StreamPrefix6, StreamPrefixText()},
        {controls::StreamPrefix5, StreamPrefixText()},
        {controls::SecondCaption, Gbk("二次解析：")},
        {controls::SecondInput, Text()},
        {controls::SecondParseButton, Gbk("二次解析")},
        {controls::ListHint, Gbk("        双击列表内容即可解析")},
        {controls::Help, HelpText()},
        {controls::OpenButton, Gbk("打开视频地址")},
        {controls::CopyButton, Gbk("复制视频地址")},
        {controls::PlayButton, Gbk("点我播放")},
        {controls::SiteList, SiteItemText(0)},
        {controls::AddressCaption, Gbk("网址：")},
        {controls::Result, Text()},
        {controls::Category, Gbk("类别")},
        {controls::Title, Gbk("歌名")},
        {controls::ParseButton, Gbk("点我开始解析")},
        {controls::Address, Text()},
    };
    for (const Row& r : rows) EXPECT_EQ(window.GetText(r.name), r.text) << r.name;
    EXPECT_TRUE(Get<QGroupBox>(controls::CommandGroup)->title().isEmpty());
    EXPECT_TRUE(Get<QGroupBox>(controls::ListGroup)->title().isEmpty());
    // The help and notice boxes show their line breaks as lines.
    EXPECT_EQ(Get<QPlainTextEdit>(controls::Notice)->document()->blockCount(), 6);
    // The block counts show that the line breaks in these texts became separate paragraphs rather
    // than one run of text.
    EXPECT_EQ(Get<QPlainTextEdit>(controls::Help)->document()->blockCount(), 42);
}

// Five controls use a bold face of the named family at fixed pixel sizes, while the six listed
// after them keep the application font's family and weight.
TEST_F(MainWindowTest, FontsOfTheCaptionsAndTheAddressBox) {
    struct Row {
        const char* name;
        int pixelSize;
    };
    const Row yahei[] = {{controls::SecondCaption, 19}, {controls::AddressCaption, 19}, {controls::Category, 14}, {controls::Title, 20}, {controls::Address, 16}};
    for (const Row& r : yahei) {
        const QFont f = window.ControlWidget(r.name)->font();
        EXPECT_EQ(f.families().value(0), U("微软雅黑")) << r.name;
        EXPECT_EQ(f.pixelSize(), r.pixelSize) << r.name;
        EXPECT_EQ(f.weight(), QFont::Bold) << r.name;
    }
    const QFont standard = QApplication::font();
    for (const char* name : {controls::Result, controls::Help, controls::ParseButton, controls::SiteList, controls::ListHint, controls::List}) {
        const QFont f = window.ControlWidget(name)->font();
        EXPECT_EQ(f.family(), standard.family()) << name;
        EXPECT_EQ(f.weight(), standard.weight()) << name;
    }
}

TEST_F(MainWindowTest, ChineseTextsRenderWithAnInstalledCjkFace) {
    // Without any face covering Simplified Chinese the fallback has nothing to find, so the test
    // is skipped rather than failed.
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        GTEST_SKIP() << "no font with Chinese glyphs is installed (fonts-wqy-microhei has them)";
    // Laid out in each control's own font, with the platform's fallback:
    // no character may come out as the missing-glyph box (glyph 0).
    for (const char* name : {controls::AddressCaption, controls::SecondCaption, controls::Address, controls::ParseButton, controls::CopyButton, controls::ListHint, controls::Notice, controls::SiteList}) {
        QWidget* w = window.ControlWidget(name);
        QString text = QString::fromStdString(Utf8FromGbk(window.GetText(name).view()));
        // Controls that start empty, such as Address, are laid out with a fixed Chinese sample so
        // their font is still tried on CJK glyphs.
        if (text.isEmpty()) text = U("点我开始解析，二次解析：复制视频地址");
        QTextLayout layout(text, w->font());
        layout.beginLayout();
        // createLine is called until it returns an invalid line, which lays out the whole text
        // before glyphRuns is read.
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                // On failure the family of the font actually chosen for that run is printed next
                // to the control name.
                EXPECT_NE(index, 0u) << name << " in " << run.rawFont().familyName().toStdString();
                ++glyphs;
            }
        }
        // Guards against a control that produced no glyphs at all, which would otherwise pass the
        // loop unchecked.
        EXPECT_GT(glyphs, 0) << name;
    }
}

// Five controls lie wholly outside the visible 782 by 640 area, yet SetText and GetText still work
// on them.
TEST_F(MainWindowTest, HiddenControlsLieOutsideTheWindowAndKeepTheirValues) {
    window.show();
    const QRect visible(0, 0, 782, 640);
    for (const char* name : {controls::StreamPrefix5, controls::StreamPrefix6, controls::Title, controls::Category, controls::Picture}) {
        EXPECT_FALSE(window.ControlWidget(name)->geometry().intersects(visible)) << name;
    }
    window.SetText(controls::Title, Gbk("最炫民族风<b>DJ</b>"));
    window.SetText(controls::Category, Gbk("慢摇"));
    EXPECT_EQ(window.GetText(controls::Title), Gbk("最炫民族风<b>DJ</b>"));
    EXPECT_EQ(window.GetText(controls::Category), Gbk("慢摇"));
    // Plain text format keeps markup such as <b> literal, which the round trip above relies on.
    EXPECT_EQ(Get<QLabel>(controls::Title)->textFormat(), Qt::PlainText);  // page text is never markup
    EXPECT_EQ(window.GetText(controls::StreamPrefix5), StreamPrefixText());
}

// The site list is a non-editable drop-down of 20 entries whose texts, converted back to GBK,
// equal SiteItemTexts in order. ComboIndex follows the current index.
TEST_F(MainWindowTest, SiteListIsADropDownOfTwentyWithItemZeroSelected) {
    QComboBox* combo = Get<QComboBox>(controls::SiteList);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 20);
    const auto items = SiteItemTexts();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GbkFromUtf8(combo->itemText(i).toStdString()), items[i]) << i;
    EXPECT_EQ(window.ComboIndex(), 0);
    EXPECT_EQ(combo->currentText(), combo->itemText(0));
    combo->setCurrentIndex(13);
    EXPECT_EQ(window.ComboIndex(), 13);
    // SetText on the drop-down must not change the selection, so index 13 stays.
    window.SetText(controls::SiteList, Text("free text"));  // a drop-down list takes no free text
    EXPECT_EQ(window.ComboIndex(), 13);
}

// The combo box keeps its 147-pixel width. Instead, the popup list must be wide enough for the
// widest item, each item carries its full text as a tooltip, and the box's own tooltip follows the
// current item.
TEST_F(MainWindowTest, SiteListShowsEveryFullNameInTheDropDownAndTheTooltip) {
    QComboBox* combo = Get<QComboBox>(controls::SiteList);
    window.show();
    EXPECT_EQ(combo->width(), 147);  // the layout's width stays
    combo->showPopup();
    const QAbstractItemView* list = combo->view();
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < combo->count(); ++i) {
        // Compares the viewport width with each item text's advance in the view's own font, so no
        // item is cut off.
        EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(combo->itemText(i))) << i;
        EXPECT_EQ(combo->itemData(i, Qt::ToolTipRole).toString(), combo->itemText(i)) << i;
    }
    combo->hidePopup();
    EXPECT_EQ(combo->toolTip(), combo->itemText(0));
    combo->setCurrentIndex(14);
    EXPECT_EQ(combo->toolTip(), combo->itemText(14));
}

// Each kind of text box must return the exact bytes it was given: \r\n breaks in single-line and
// multi-line boxes, GBK characters, empty text and lengths beyond QLineEdit's default limit of
// 32767.
TEST_F(MainWindowTest, TextsRoundTripThroughEveryKindOfBox) {
    struct Case {
        const char* name;
        Text text;
    };
    const Case cases[] = {
        {controls::Result, Gbk("http://example.cn/歌曲.mp3?a=1&b=2")},
        {controls::Address, Text("line1\r\nline2")},
        {controls::Help, Text("a\r\n\r\nb")},
        {controls::Notice, Gbk("一\r\n二")},
        {controls::SecondInput, Text()},
        {controls::PlayButton, Gbk("播放")},
        {controls::ListHint, Text(std::string(3000, 'x'))},
        {controls::Result, Text(std::string(40000, 'y'))},  // longer than a line edit's default limit
    };
    for (const Case& c : cases) {
        window.SetText(c.name, c.text);
        EXPECT_EQ(window.GetText(c.name), c.text) << c.name;
    }
    // An unknown control name reads as empty.
    EXPECT_EQ(window.GetText("no such control"), Text());
    window.SetText("no such control", Text("x"));  // ignored, no crash
}

// AppendText adds after the existing text in both single-line and multi-line edits, and the joined
// text reads back byte for byte.
TEST_F(MainWindowTest, AppendAddsAtTheEndOfAnEditBox) {
    window.SetText(controls::Address, Gbk("前"));
    window.AppendText(controls::Address, Gbk("后"));
    EXPECT_EQ(window.GetText(controls::Address), Gbk("前后"));
    window.SetText(controls::Help, Text("a\r\nb"));
    window.AppendText(controls::Help, Text("\r\nc"));
    EXPECT_EQ(window.GetText(controls::Help), Text("a\r\nb\r\nc"));
}

// At start the label shows DefaultPicture at 300 by 300. It takes any decodable image bytes at
// their own size and clears to a null pixmap on bytes that don't decode.
TEST_F(MainWindowTest, PictureBoxShowsTheDefaultPictureAndTakesDownloadedBytes) {
    QLabel* box = Get<QLabel>(controls::Picture);
    EXPECT_EQ(box->pixmap().size(), QSize(300, 300));

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    window.SetPicture(Bytes(png.constData(), static_cast<size_t>(png.size())));
    EXPECT_EQ(box->pixmap().size(), QSize(64, 48));

    // Empty bytes, HTML text and the first 40 bytes of the default picture each fail to decode.
    // The cut-off picture shows the label clears rather than keeping the previous image.
    for (const Bytes& bad : {Bytes(), Bytes(std::string("<html>not found</html>")),
                             Bytes(DefaultPicture().str().substr(0, 40))}) {
        window.SetPicture(bad);
        EXPECT_TRUE(box->pixmap().isNull());
    }
    window.SetPicture(DefaultPicture());
    EXPECT_EQ(box->pixmap().size(), QSize(300, 300));
}

// The report list has three headed columns and no root decoration. ListAppendItem returns
// consecutive indexes from 0, and out-of-range cells are ignored on write and read back as empty.
TEST_F(MainWindowTest, ListIsAReportWithThreeColumnsAndItsOperations) {
    QTreeWidget* list = List();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), U("序号"));
    EXPECT_EQ(list->headerItem()->text(1), U("标题"));
    EXPECT_EQ(list->headerItem()->text(2), U("地址"));
    EXPECT_FALSE(list->rootIsDecorated());

    EXPECT_EQ(window.ListCurrentIndex(), -1);
    EXPECT_EQ(window.ListAppendItem(), 0);
    EXPECT_EQ(window.ListAppendItem(), 1);
    window.ListSetCell(1, 0, Gbk("地址一"));
    window.ListSetCell(1, 2, Text("x"));
    // Row 5 doesn't exist, column 3 is past the last column, and -1 is below the first row; none
    // of these calls writes a cell, and row 0 column 0 stays empty.
    window.ListSetCell(5, 0, Text("ignored"));
    window.ListSetCell(0, 3, Text("ignored"));
    window.ListSetCell(-1, 0, Text("ignored"));
    EXPECT_EQ(window.ListCellText(1, 0), Gbk("地址一"));
    EXPECT_EQ(window.ListCellText(1, 2), Text("x"));
    EXPECT_EQ(window.ListCellText(0, 0), Text());
    EXPECT_EQ(window.ListCellText(2, 0), Text());
    EXPECT_EQ(window.ListCellText(1, -1), Text());
    // ListCurrentIndex follows the widget's current item and returns to -1 after ListClear.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(window.ListCurrentIndex(), 1);
    window.ListClear();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(window.ListCurrentIndex(), -1);
}

// A double-click copies column 0 of the current row into SecondInput, and does nothing when no row
// is current.
TEST_F(MainWindowTest, DoubleClickPicksColumnZeroOfTheCurrentRowOnly) {
    window.show();
    QTreeWidget* list = List();
    // The list is enlarged so that a point 5 pixels above the viewport bottom lies below both
    // rows; the ASSERT confirms no item is there.
    list->resize(232, 200);  // room below the rows for a click on the empty part
    for (int i = 0; i < 2; ++i) {
        const int row = window.ListAppendItem();
        window.ListSetCell(row, 0, Text("video" + std::to_string(i)));
        window.ListSetCell(row, 1, Text("id" + std::to_string(i)));
    }
    window.SetText(controls::SecondInput, Text("before"));
    QWidget* viewport = list->viewport();
    const QPoint row1 = list->visualItemRect(list->topLevelItem(1)).center();
    const QPoint empty(10, viewport->height() - 5);
    ASSERT_FALSE(list->indexAt(empty).isValid());

    // No row is current before any click, so SecondInput keeps "before".
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);  // nothing current yet
    EXPECT_EQ(window.GetText(controls::SecondInput), Text("before"));

    // The single click makes row 1 current before the double-click reads it, and only column 0
    // ("video1"), never "id1", is copied.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row1);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row1);
    EXPECT_EQ(window.GetText(controls::SecondInput), Text("video1"));

    window.SetText(controls::SecondInput, Text("before"));
    // A click on empty space clears the current row, so the double-click that follows must leave
    // SecondInput alone.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_EQ(window.ListCurrentIndex(), -1);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_EQ(window.GetText(controls::SecondInput), Text("before"));
}

// Parse calls the callback with this window and the desktop. Copy and open pass Result's text to
// the desktop, play changes nothing, and second parse fills Result without calling the parse
// callback.
TEST_F(MainWindowTest, ButtonsRunTheirCommands) {
    window.show();
    QTest::mouseClick(Button(controls::ParseButton), Qt::LeftButton);
    ASSERT_EQ(parses.size(), 1u);
    EXPECT_EQ(parses[0].first, static_cast<Form*>(&window));
    EXPECT_EQ(parses[0].second, static_cast<Desktop*>(&desktop));

    window.SetText(controls::Result, Text("http://a.example.cn/v.mp4"));
    QTest::mouseClick(Button(controls::CopyButton), Qt::LeftButton);
    QTest::mouseClick(Button(controls::OpenButton), Qt::LeftButton);
    // The open button shows a message before opening, so the two clicks leave three calls, in this
    // order.
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"clipboard", "message", "open"}));
    EXPECT_EQ(desktop.clipboard.at(0), Text("http://a.example.cn/v.mp4"));
    EXPECT_EQ(desktop.opened.at(0), Text("http://a.example.cn/v.mp4"));

    QTest::mouseClick(Button(controls::PlayButton), Qt::LeftButton);  // no player: nothing changes
    EXPECT_EQ(window.GetText(controls::Result), Text("http://a.example.cn/v.mp4"));

    const Text value("ED41L21lZXYZGlhL2NsaXAtMDAwMS5tQqcDQ=");
    window.SetText(controls::SecondInput, value);
    // The second-parse button writes a result derived from SecondInput into Result; parses stays
    // at one, so this path doesn't go through the parse callback.
    QTest::mouseClick(Button(controls::SecondParseButton), Qt::LeftButton);
    EXPECT_EQ(window.GetText(controls::Result), Text("/media/clip-0001.mp4"));
    EXPECT_EQ(parses.size(), 1u);
}

// ProcessPendingMessages runs queued events only while a MainWindow exists. After the window is
// destroyed, the timer stays queued until Qt's own processEvents runs it.
TEST(MainWindowPump, ProcessesPendingMessagesWhileTheWindowLives) {
    test::FakeDesktop desktop;
    bool fired = false;
    {
        MainWindow window(desktop, nullptr);
        QTimer::singleShot(0, [&] { fired = true; });
        ProcessPendingMessages();
        EXPECT_TRUE(fired);
    }
    fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ProcessPendingMessages();  // the window is gone: no hook, nothing runs
    EXPECT_FALSE(fired);
    // The timer was still pending, so Qt's processEvents runs it now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace velmo::app
