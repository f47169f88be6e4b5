// The outside host of the parse frame itself. The sites' hosts are in their
// site files (sites/NN-name/site.toml). The demo server and the tests send
// every host to loopback through VELMO_CONNECT_TO, so nothing here is ever
// reached from a test.
#pragma once

namespace velmo::hosts {

// The maker's blog, which carries the update notice.
inline constexpr const char* UpdateBlog = "velmo.blog.163.com";
inline constexpr const char* UpdatePagePath = "/blog/static/27073404220172323841583";

}  // namespace velmo::hosts
