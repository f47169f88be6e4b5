// velmo-cli resolve, run as a child process against loopback services.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "player/core/PlayerHosts.h"
#include "support/CliRunner.h"

namespace velmo::player::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

velmo::test::CliResult Resolve(const std::vector<std::string>& args, const ServiceFixture* services = nullptr) {
    std::vector<std::string> env;
    if (const char* connect = std::getenv("VELMO_CONNECT_TO"); services && connect)
        env.push_back(std::string("VELMO_CONNECT_TO=") + connect);
    std::vector<std::string> all = {"resolve"};
    all.insert(all.end(), args.begin(), args.end());
    return velmo::test::RunCliBinary(VELMO_CLI, all, env);
}

TEST(ResolveCli, PrintsTheEngineTheAddressItsBytesAndTheTitleAsJson) {
    // The service answers in GBK: "http://m.host/歌.mp3|名字".
    ServiceFixture services(std::map<std::string, std::string>{
        {std::string(hosts::PlayerServiceHost) + " /Url.Asp?ID=42", "http://m.host/\xB8\xE8.mp3|\xC3\xFB\xD7\xD6"}});
    auto r = Resolve({"--json", "42"}, &services);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"engine\": \"media\", \"address\": \"http://m.host/歌.mp3\", "
              "\"address_hex\": \"687474703a2f2f6d2e686f73742fb8e82e6d7033\", \"title\": \"名字\"}\n");
    EXPECT_THAT(services.Seen(), ElementsAre(std::string(hosts::PlayerServiceHost) + " /Url.Asp?ID=42"));
}

TEST(ResolveCli, GbkFromTheCommandLineComesBackAsUtf8) {
    auto r = Resolve({"--json", "http://h/测试.flv|标题"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"engine\": \"flash\", \"address\": \"http://h/测试.flv\", "
              "\"address_hex\": \"687474703a2f2f682fb2e2cad42e666c76\", \"title\": \"标题\"}\n");
}

TEST(ResolveCli, AnAddressThatResolvesToNothingStillNamesItsEngine) {
    ServiceFixture services;  // every service answers 404
    auto r = Resolve({"--json", "mp3://nothing"}, &services);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"engine\": \"media\", \"address\": \"\", \"address_hex\": \"\", \"title\": \"\"}\n");
    EXPECT_EQ(services.Seen().size(), 3u);

    auto plain = Resolve({"rtmp://h/app/stream"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "engine: flash\naddress: rtmp://h/app/|stream\ntitle: stream\n");
}

TEST(ResolveCli, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--json"}, {"a", "b"}, {"--bogus", "a"}}) {
        auto r = Resolve(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(r.err, HasSubstr("usage:"));
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace velmo::player::test
