// A loopback fixture for the page-client tests: a raw server that every
// host is sent to through VELMO_CONNECT_TO, and small helpers to read what
// went over the wire.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NetTest : public ::testing::Test {
protected:
    void Serve(Handler handler, const TlsFiles* tls = nullptr) {
        env_.reset();
        server_ = std::make_unique<RawHttpServer>(std::move(handler), tls);
        env_ = std::make_unique<ScopedEnv>("VELMO_CONNECT_TO", server_->ConnectToAll());
    }
    void ServeOk(const std::string& body, std::vector<std::string> headers = {}) {
        Serve([body, headers](const RecordedRequest&) { return Respond(200, headers, body); });
    }
    RawHttpServer& server() { return *server_; }
    RecordedRequest Only() {
        auto all = server_->Requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? RecordedRequest() : all.back();
    }
    void TearDown() override {
        env_.reset();
        server_.reset();
    }

    std::unique_ptr<RawHttpServer> server_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace velmo::test
