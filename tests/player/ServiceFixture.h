// A loopback stand-in for every service the player asks: one raw server
// that every host is sent to, answering by "host target" from a table and
// 404 otherwise, and recording each request as "host target".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::player::test {

class ServiceFixture {
public:
    explicit ServiceFixture(std::map<std::string, std::string> answers = {})
        : answers_(std::make_shared<std::map<std::string, std::string>>(std::move(answers))),
          server_([answers = answers_](const velmo::test::RecordedRequest& r) {
              auto it = answers->find(r.Header("Host") + " " + r.target);
              if (it == answers->end()) return velmo::test::Respond(404, {}, "");
              return velmo::test::Respond(200, {"Content-Type: text/html"}, it->second);
          }),
          env_("VELMO_CONNECT_TO", server_.ConnectToAll()) {}

    // Every request so far as "host target".
    std::vector<std::string> Seen() const {
        std::vector<std::string> out;
        for (const auto& r : server_.Requests()) out.push_back(r.Header("Host") + " " + r.target);
        return out;
    }
    std::vector<velmo::test::RecordedRequest> Requests() const { return server_.Requests(); }

private:
    std::shared_ptr<std::map<std::string, std::string>> answers_;
    velmo::test::RawHttpServer server_;
    velmo::test::ScopedEnv env_;
};

}  // namespace velmo::player::test
