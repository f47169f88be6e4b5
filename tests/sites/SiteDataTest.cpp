// The reader of the sample folders: the wildcard of the requests files, the
// escapes of the controls files, and how the reply tree maps to hosts and
// targets (and what it refuses).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SiteData.h"
#include "platform/Controls.h"

namespace velmo::testing {
namespace {

namespace fs = std::filesystem;

// Each "{*}" matches any run of characters, the empty run included, but never a CR or LF;
// everything else must match exactly and in full, so "x" fails on "x\r\n" because the line end is
// left over.
TEST(SiteDataWildcards, MatchAnyRunWithinOneLine) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"GET http://a/b", "GET http://a/b", true},
        {"GET http://a/b", "GET http://a/c", false},
        {"?r={*}&s={*}&cb=x", "?r=123&s=-45&cb=x", true},
        {"?r={*}&s={*}&cb=x", "?r=&s=&cb=x", true},
        {"?r={*}&cb=x", "?r=1&cb=y", false},
        {"a{*}\r\nb", "a12\r\nb", true},
        {"a{*}b", "a1\r\nb", false},  // never across a line end
        {"{*}", "", true},
        {"x", "x\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(demo::MatchesWildcards(c.pattern, c.text), c.matches) << c.pattern;
}

class SiteDataFolder : public ::testing::Test {
protected:
    // Each test gets a fresh folder from mkdtemp, and TearDown removes it with all its contents,
    // so files written by one test never reach another.
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/velmo-sitedata-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Missing parent folders are created first, so a test can name nested paths such as
    // "replies/a.com/play/1.html" directly; binary mode keeps the bytes untranslated.
    void Write(const std::string& name, const std::string& bytes) {
        const fs::path p = fs::path(dir_) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string dir_;
};

TEST_F(SiteDataFolder, ReadsInputControlsAndRequests) {
    Write("input", "http://a/b\n");
    // In the file this reads x\r\n\\\x41, which decodes to x, CR, LF, one backslash and "A". The
    // blank line is skipped, a bare "=" gives an empty value, \x20 puts a space at the front, and
    // a later "=" stays in the value.
    Write("controls", "编辑框2 = x\\r\\n\\\\\\x41\n\n透明标签1 =\n透明标签2 = \\x20lead=ing\n");
    // Blank lines separate requests, and a run of several counts as one. The first line of each
    // request is its request line; the remaining lines form the head, with each line ending in CR
    // LF.
    Write("requests", "GET http://a/b\nHost: a\nAccept: */*\n\n\nGET http://c/\nHost: c\n");
    const demo::SiteFolder f = demo::LoadSiteFolder(dir_);
    EXPECT_EQ(f.input, "http://a/b");
    EXPECT_EQ(f.Control(controls::Result), "x\r\n\\A");
    EXPECT_EQ(f.Control(controls::Title), "");
    EXPECT_EQ(f.Control(controls::Category), " lead=ing");
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(f.requests[0].line, "GET http://a/b");
    EXPECT_EQ(f.requests[0].head, "Host: a\r\nAccept: */*\r\n");
    EXPECT_EQ(f.requests[1].head, "Host: c\r\n");
}

// Each step leaves exactly one fault: the unknown escape \q, a controls line without "=", a
// requests file that starts with a header instead of a request line, and a folder that does not
// exist.
TEST_F(SiteDataFolder, RefusesMalformedFiles) {
    Write("input", "1");
    Write("requests", "GET http://a/\nHost: a\n");
    Write("controls", "编辑框2 = \\q\n");
    EXPECT_THROW(demo::LoadSiteFolder(dir_), demo::SiteDataError);
    Write("controls", "编辑框2\n");
    EXPECT_THROW(demo::LoadSiteFolder(dir_), demo::SiteDataError);
    Write("controls", "编辑框2 = 1\n");
    Write("requests", "Host: a\n");
    EXPECT_THROW(demo::LoadSiteFolder(dir_), demo::SiteDataError);
    EXPECT_THROW(demo::LoadSiteFolder(dir_ + "/none"), demo::SiteDataError);
}

// Paths under replies/ are host/target. A sibling ".head" file sets Status and Content-Type, keeps
// the other headers in order, and may name a Media file. The escapes %3F, %2F, %2A and %25 become
// ?, /, * and %.
TEST_F(SiteDataFolder, MapsTheReplyTreeToHostsAndTargets) {
    Write("replies/a.com/play/1.html", "<p>gbk</p>");
    Write("replies/a.com/play/1.html.head", "Content-Type: text/html; charset=gb2312\nStatus: 404\nX-Extra: 1\n");
    Write("replies/a.com/q.asp%3Fid=7", "seven");
    Write("replies/a.com/q.asp%3Fu=%2Fx%2A%25", "escaped");
    Write("replies/a.com/v/index.html", "index");
    Write("replies/a.com/w/index.html%3Fp=a%2Fb", "index with a query");
    Write("replies/b.com/pic/c.jpg.head", "Content-Type: image/jpeg\nMedia: cover.jpg\n");
    demo::ReplyTable t;
    demo::LoadReplies(dir_, t);
    // Eight entries: the .head file adds none, and each index.html file is listed under both its
    // own target and its folder form, so v/ and w/ add two each.
    ASSERT_EQ(t.size(), 8u);
    const auto& page = t.at({"a.com", "/play/1.html"});
    EXPECT_EQ(page.response.status, 404);
    EXPECT_EQ(page.response.contentType, "text/html; charset=gb2312");
    EXPECT_EQ(page.response.body, "<p>gbk</p>");
    EXPECT_EQ(page.response.headers, (std::vector<std::pair<std::string, std::string>>{{"X-Extra", "1"}}));
    // Without a .head file, the content type falls back to text/html; charset=utf-8.
    EXPECT_EQ(t.at({"a.com", "/q.asp?id=7"}).response.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(t.at({"a.com", "/q.asp?u=/x*%"}).response.body, "escaped");
    EXPECT_EQ(t.at({"a.com", "/w/?p=a/b"}).response.body, "index with a query");
    EXPECT_EQ(t.at({"a.com", "/v/"}).response.body, "index");
    EXPECT_EQ(t.at({"a.com", "/v/index.html"}).response.body, "index");
    EXPECT_EQ(t.at({"b.com", "/pic/c.jpg"}).media, "cover.jpg");
    // A .head file alone, naming Media, is enough to make an entry; its body stays empty.
    EXPECT_EQ(t.at({"b.com", "/pic/c.jpg"}).response.body, "");
}

TEST_F(SiteDataFolder, RefusesAmbiguousOrEscapingReplies) {
    struct Case {
        const char* what;
        const char* file;
        const char* bytes;
    } cases[] = {
        {"a file outside a host folder", "replies/loose", "x"},
        {"a media name with a folder", "replies/a/m.mp4.head", "Media: ../x\n"},
        {"a bad status", "replies/a/s.head", "Status: 9000\n"},
        {"a head line without colon", "replies/a/h.head", "nonsense\n"},
        {"a raw ? in a file name", "replies/a/q.asp?id=7", "x"},
        {"a raw * in a file name", "replies/a/all*", "x"},
        {"a % without two digits", "replies/a/q.asp%3", "x"},
        {"a % with a letter that is no digit", "replies/a/q%zz", "x"},
    };
    for (const Case& c : cases) {
        // The replies folder is cleared before each case, so only that case's one faulty file is
        // read.
        fs::remove_all(fs::path(dir_) / "replies");
        Write(c.file, c.bytes);
        demo::ReplyTable t;
        EXPECT_THROW(demo::LoadReplies(dir_, t), demo::SiteDataError) << c.what;
    }
    fs::remove_all(fs::path(dir_) / "replies");
    Write("replies/a/m.mp4", "body");
    Write("replies/a/m.mp4.head", "Media: sample.mp4\n");
    demo::ReplyTable t;
    EXPECT_THROW(demo::LoadReplies(dir_, t), demo::SiteDataError) << "body and Media both";
}

// With no cases/ folder, only "main" is listed; "main" maps to the folder itself and any other
// name to cases/<name>.
TEST_F(SiteDataFolder, ListsTheMainCaseThenTheCaseFoldersByName) {
    EXPECT_EQ(demo::CaseNames(dir_), std::vector<std::string>{"main"});
    Write("cases/zeta/input", "1");
    Write("cases/Alpha_2/input", "1");
    Write("cases/beta/input", "1");
    EXPECT_EQ(demo::CaseNames(dir_), (std::vector<std::string>{"main", "Alpha_2", "beta", "zeta"}));
    EXPECT_EQ(demo::CaseFolder(dir_, "main"), dir_);
    EXPECT_EQ(demo::CaseFolder(dir_, "beta"), dir_ + "/cases/beta");

    // Every name ends up in a test name, and "main" is taken.
    for (const char* bad : {"no-markers", "main", "dot.ted", "sp ace"}) {
        // Each round starts with an empty cases/ folder, so exactly one rejected name is present.
        fs::remove_all(fs::path(dir_) / "cases");
        Write(std::string("cases/") + bad + "/input", "1");
        EXPECT_THROW(demo::CaseNames(dir_), demo::SiteDataError) << bad;
    }
    fs::remove_all(fs::path(dir_) / "cases");
    // A plain file directly under cases/ is refused, not skipped.
    Write("cases/loose", "1");
    EXPECT_THROW(demo::CaseNames(dir_), demo::SiteDataError) << "a file among the cases";
}

}  // namespace
}  // namespace velmo::testing
