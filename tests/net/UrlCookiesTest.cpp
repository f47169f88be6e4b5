// Address splitting, header-line splitting and cookie merging.
#include <gtest/gtest.h>

#include "net/UrlCookies.h"

namespace velmo {
namespace {

struct AddressCase {
    const char* url;
    const char* host;
    const char* hostWithPort;
    int port;
    const char* path;
};

TEST(UrlCookies, AddressesSplitIntoHostPortAndPath) {
    const AddressCase cases[] = {
        {"HTTP://Host.Name:8080/A/b", "host.name", "host.name:8080", 8080, "/A/b"},
        {"host.name", "host.name", "host.name", 80, "/"},
        {"https://h/x", "h", "h", 443, "/x"},
        {"http://h:/x", "h", "h:", 0, "/x"},
        {"h/?u=http://other/x", "other", "other", 80, "/x"},
        {"http://h/p?q=1", "h", "h", 80, "/p?q=1"},
        {"http://h", "h", "h", 80, "/"},
        {"HTTPS://Secure.Example:8443", "secure.example", "secure.example:8443", 8443, "/"},
        {"", "", "", 80, "/"},
        {"http:///x", "", "", 80, "/"},
        // Only http and https are schemes; anything else is read as the host.
        {"ftp://h/x", "ftp", "ftp:", 0, "//h/x"},
        // The host is looked for after the scheme, not inside it.
        {"http://t/a", "t", "t", 80, "/a"},
        {"HTTP://HTTP/a", "http", "http", 80, "/a"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SplitUrl(c.url).str(), c.host);
        EXPECT_EQ(SplitUrl(c.url, true).str(), c.hostWithPort);
        EXPECT_EQ(UrlPort(c.url), c.port);
        EXPECT_EQ(UrlPath(c.url).str(), c.path);
    }
}

// Name and value are trimmed of surrounding blanks. Without a colon both are empty, and a side
// with nothing on it stays empty.
TEST(UrlCookies, HeaderLinesSplitAtTheFirstColon) {
    const char* cases[][3] = {
        {"  Accept :  text/html ", "Accept", "text/html"},
        {"Referer: http://h:8080/p", "Referer", "http://h:8080/p"},
        {"no colon here", "", ""},
        {":value", "", "value"},
        {"Name:", "Name", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(HeaderName(c[0]).str(), c[1]);
        EXPECT_EQ(HeaderValue(c[0]).str(), c[2]);
    }
}

// The marker is matched in any letter case and rewritten in place as "Set-Cookie". Only each
// line's first item, the part before ';', is joined with "; ", so "A=1; path=/" gives just A=1.
TEST(UrlCookies, CollectSetCookiesGathersItemsAndRewritesSpellings) {
    Text headers = "HTTP/1.1 200 OK\r\nset-cookie: A=1; path=/\r\nSET-COOKIE: B=2\r\n";
    EXPECT_EQ(CollectSetCookies(headers).str(), "A=1; B=2");
    EXPECT_EQ(headers.str(), "HTTP/1.1 200 OK\r\nSet-Cookie: A=1; path=/\r\nSet-Cookie: B=2\r\n");

    Text none = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    EXPECT_EQ(CollectSetCookies(none).str(), "");

    // A line whose marker has no colon still takes its place, as an empty item.
    Text odd = "Set-Cookie A=1; x\r\nSet-Cookie: B=2; path=/\r\n";
    EXPECT_EQ(CollectSetCookies(odd).str(), "; B=2");
}

// CookieName trims the text and stops at '='. RemoveDuplicateItems keeps the first of each
// repeated item, empty ones included, so the two empty items in "a; b; a; ; ; c" become one.
TEST(UrlCookies, CookieNameAndDuplicateRemoval) {
    EXPECT_EQ(CookieName(" sid = x ").str(), "sid");
    EXPECT_EQ(CookieName(" flag ").str(), "flag");
    EXPECT_EQ(RemoveDuplicateItems("a; b; a; ; ; c", "; ").str(), "a; b; ; c");
    EXPECT_EQ(RemoveDuplicateItems("", "; ").str(), "");
}

// Fresh items come first and replace old ones of the same name, and an item whose value is exactly
// "deleted" vanishes; "undeleted" stays. Old repeats of a name collapse to the first one, while
// fresh items collapse only when identical. fresh itself keeps only ";" between items, as in
// "b=3;c=deleted".
TEST(UrlCookies, MergeCookiesNewValuesWinAndDeletedVanish) {
    struct Case {
        const char* cookies;
        const char* fresh;
        const char* merged;
        const char* freshAfter;
    };
    const Case cases[] = {
        {"a=1; b=2", "b=3; c=deleted", "b=3; a=1", "b=3;c=deleted"},
        {"a=1;a=2", "", "a=1", ""},
        {"", "a=1; a=1", "a=1", "a=1;a=1"},
        {"", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
        {"", "", "", ""},
        {"a=1;;b=2", "", "a=1; ; b=2", ""},
        {"x=undeleted", "", "x=undeleted", ""},
        {"a=0; b=2", "a=1", "a=1; b=2", "a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cookies) + " + " + c.fresh);
        Text cookies = c.cookies, fresh = c.fresh;
        Text result = MergeCookies(cookies, fresh);
        EXPECT_EQ(result.str(), c.merged);
        EXPECT_EQ(cookies.str(), c.merged);
        EXPECT_EQ(fresh.str(), c.freshAfter);
    }
}

// UrlScheme lowercases the text before the colon. UrlFileName takes what follows the last slash or
// backslash. The backslash path with a query comes back lowercased and without the query unless
// true is passed, while the other names keep their case and a trailing slash gives an empty name.
TEST(UrlCookies, SchemeAndFileName) {
    EXPECT_EQ(UrlScheme("RTMP://x/y").str(), "rtmp");
    EXPECT_EQ(UrlScheme("no-colon").str(), "");
    EXPECT_EQ(UrlFileName("C:\\dir\\Song.MP3?x=1").str(), "song.mp3");
    EXPECT_EQ(UrlFileName("a/Song.MP3").str(), "Song.MP3");
    EXPECT_EQ(UrlFileName("C:\\dir\\Song.MP3?x=1", true).str(), "Song.MP3?x=1");
    EXPECT_EQ(UrlFileName("Plain.FLV").str(), "Plain.FLV");
    EXPECT_EQ(UrlFileName("http://h/dir/").str(), "");
}

}  // namespace
}  // namespace velmo
