// Linked into every test program: the proxy variables of the machine that
// runs the tests are cleared before any test starts, so every request goes to
// the loopback fixtures it is pointed at. Tests of the proxy support set the
// variables they need themselves.
#include <cstdlib>
#include <initializer_list>

namespace {

const bool cleared = [] {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        unsetenv(name);
    return true;
}();

}  // namespace
