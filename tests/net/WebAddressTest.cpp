// The web-address check that guards the desktop's open action.
#include <gtest/gtest.h>

#include "net/WebAddress.h"
#include "base/CodePage.h"

namespace velmo {
namespace {

// The cases accept only http or https, in any letter case, with a nonempty host. Surrounding
// spaces are tolerated, and a Gbk-encoded path still passes. Refused are empty or blank input, a
// port or query right after the slashes, any other scheme, a scheme-less path, a single slash, a
// leading dash, and an embedded CR, LF or tab.
TEST(IsWebAddress, HttpAndHttpsWithAHostOnly) {
    struct Case {
        Text address;
        bool web;
    };
    const Case cases[] = {
        {Text("http://www.example.cn/a.mp4"), true},
        {Text("HTTPS://www.example.cn/b?x=1&y=2"), true},
        {Text("http://127.0.0.1:8080/media/clip.mp4"), true},
        {Gbk("http://www.example.cn/视频.mp4"), true},
        {Text("  http://www.example.cn/c.mp4  "), true},
        {Text("http://host"), true},
        {Text(), false},
        {Text("   "), false},
        {Text("http://"), false},
        {Text("https:///etc/passwd"), false},
        {Text("http://:80/x"), false},
        {Text("http://?x"), false},
        {Text("file:///etc/passwd"), false},
        {Text("FILE:///etc/passwd"), false},
        {Text("/etc/passwd"), false},
        {Text("etc/passwd"), false},
        {Text("~/Downloads/a.mp4"), false},
        {Text("javascript:x"), false},
        {Text("javascript://http://x"), false},
        {Text("ftp://www.example.cn/a.mp4"), false},
        {Text("smb://host/share"), false},
        {Text("www.example.cn/a.mp4"), false},  // no scheme: a relative path to a desktop
        {Text("http:/www.example.cn/"), false},
        {Text("-http://www.example.cn/"), false},
        {Text("http://www.example.cn/a\r\nfile:///etc/passwd"), false},
        {Text("http://www.example.cn/\ta"), false},
    };
    // Streaming the address names the failing case in the test output, since many cases share one
    // expectation.
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address.str();
}

}  // namespace
}  // namespace velmo
