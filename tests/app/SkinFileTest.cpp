// The skin file format and the skin built into the program.
#include <string>

#include <gtest/gtest.h>

#include "app/SkinFile.h"

namespace velmo::app {
namespace {

TEST(SkinFile, RoundTripsAStyleSheet) {
    // The sheets are empty, short and 5000 bytes long, so lengths from zero up to several thousand
    // must round-trip.
    for (std::string sheet : {std::string(), std::string("QPushButton { color: red; }"), std::string(5000, 'x')}) {
        const std::string file = MakeSkinFile(sheet);
        EXPECT_EQ(file.substr(0, 4), ".SHE");
        auto parsed = ParseSkinFile(file);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, sheet);
    }
}

TEST(SkinFile, RejectsMalformedFiles) {
    const std::string good = MakeSkinFile("QLabel{}");  // ".SHE100000008\nQLabel{}"
    // The layout is the magic ".SHE", a version digit, eight hex digits giving the sheet's length,
    // a line feed and then the sheet. That makes a 14-byte header followed here by 8 bytes.
    ASSERT_EQ(good, std::string(".SHE100000008\nQLabel{}"));
    struct Case {
        const char* why;
        std::string file;
    };
    // Each case changes one thing in the good file. With "huge length", the header promises far
    // more bytes than follow. The "zero byte" file has 22 bytes, 14 of header and 8 of sheet, so
    // its length matches and only the embedded NUL makes it invalid.
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 10)},
        {"wrong magic", "XSHE100000008\nQLabel{}"},
        {"unknown version", ".SHE200000008\nQLabel{}"},
        {"length not hex", ".SHE10000000G\nQLabel{}"},
        {"no line feed", ".SHE100000008 QLabel{}"},
        {"sheet cut short", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"huge length", ".SHE1FFFFFFFF\nQLabel{}"},
        {"zero byte", std::string(".SHE100000008\nQLa\0el{}", 22)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ParseSkinFile(c.file)) << c.why;
}

TEST(SkinFile, BuiltInSkinIsWellFormedAndStylesTheControls) {
    const Bytes& data = SkinData();
    // The built-in data must hold at least a whole header before its magic is read.
    ASSERT_GE(data.size(), kSkinHeaderSize);
    EXPECT_EQ(data.view().substr(0, 4), ".SHE");
    auto sheet = ParseSkinFile(data.view());
    ASSERT_TRUE(sheet);
    for (const char* selector : {"QPushButton", "QLineEdit", "QComboBox", "QTreeWidget", "QGroupBox"}) {
        EXPECT_NE(sheet->find(selector), std::string::npos) << selector;
    }
    // Font rules would override the faces and heights the layout fixes.
    EXPECT_EQ(sheet->find("font:"), std::string::npos);
    // Both the "font:" shorthand and every "font-" property are ruled out.
    EXPECT_EQ(sheet->find("font-"), std::string::npos);
}

}  // namespace
}  // namespace velmo::app
