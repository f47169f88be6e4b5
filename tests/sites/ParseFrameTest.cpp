// The parse command's frame: the update gate, the empty checks and their
// play steps, the dispatch over indexes, the error report of sites 0-4,
// site 9's early end, and runs nested inside a run. What a site writes on a
// page without its markers is in the sample case folders (sites/*/cases/).
#include "SiteTestSupport.h"
#include "platform/DefaultPicture.h"
#include "base/Pump.h"
#include "platform/TransferLimits.h"
#include "sites/UpdateGate.h"
#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::testing {
namespace {

// ---- the update gate ------------------------------------------------------

// How the notice host answers in one case.
struct NoticeServer {
    enum Kind { Demo, Reply, ClosedPort } kind = Demo;
    std::string latest = "16", history = "15";  // Demo: the numbers of its page
    int status = 200;                            // Reply: status and body (UTF-8)
    std::string body;
};

struct GateCase {
    const char* name;
    NoticeServer notice;
    bool closes;
    // Whether the notice came back readable, so the next parse asks again.
    bool read;
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

NoticeServer Versions(std::string latest, std::string history) {
    return {NoticeServer::Demo, std::move(latest), std::move(history), 200, ""};
}
NoticeServer Answer(int status, std::string body) { return {NoticeServer::Reply, "", "", status, std::move(body)}; }
const std::string kMarkersWithWords =
    "<div>最新版本：new</div><div>历史版本：old</div>";

class UpdateGate : public SiteTest, public ::testing::WithParamInterface<GateCase> {
protected:
    void ArrangeNotice(const NoticeServer& n) {
        switch (n.kind) {
            case NoticeServer::Demo: Sites().SetVersions(n.latest, n.history); break;
            case NoticeServer::Reply: {
                demo::RawResponse r;
                r.status = n.status;
                r.body = Gbk(n.body).str();
                Sites().Override(hosts::UpdateBlog, hosts::UpdatePagePath, std::move(r));
                break;
            }
            case NoticeServer::ClosedPort:
                // The notice host goes to a port nobody listens on; the rest as usual.
                setenv("VELMO_CONNECT_TO",
                       (std::string(hosts::UpdateBlog) + "::127.0.0.1:1," + Demo().ConnectTo()).c_str(), 1);
                break;
        }
    }
    size_t NoticeRequests() {
        size_t n = 0;
        for (const auto& r : Requests()) n += r.HostName() == hosts::UpdateBlog;
        return n;
    }
};

TEST_P(UpdateGate, ClosesOnlyOnANoticeItRead) {
    const GateCase& c = GetParam();
    ArrangeNotice(c.notice);
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 10, demo::Samples()[10].input);
    run->form.SetText(controls::Result, "kept");
    Parse(*run);
    const size_t askedFirst = NoticeRequests();
    EXPECT_EQ(askedFirst, c.notice.kind == NoticeServer::ClosedPort ? 0u : 1u);

    if (!c.closes) {
        EXPECT_FALSE(run->desktop.ExitCode());
        EXPECT_TRUE(run->desktop.Messages().empty());
        EXPECT_TRUE(run->desktop.Opened().empty());
        EXPECT_EQ(run->Result(), demo::Samples()[10].expected);
        ASSERT_FALSE(RequestsAfterNotice().empty());
        EXPECT_EQ(RequestsAfterNotice().front().HostName(), hosts::KuaishouSite);

        // A notice that was read is read again at the next parse; one that
        // could not be read is not asked for again.
        auto again = ParseSite(10, demo::Samples()[10].input);
        EXPECT_EQ(again->Result(), demo::Samples()[10].expected);
        EXPECT_EQ(NoticeRequests() - askedFirst, c.read ? 1u : 0u);
        return;
    }
    ASSERT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_EQ(Utf8FromGbk(run->desktop.Messages()[0].text.view()), "当前不是最新版本");
    EXPECT_EQ(Utf8FromGbk(run->desktop.Messages()[0].caption.view()), "信息：");
    EXPECT_EQ(run->desktop.Opened(), std::vector<Text>{Text(NoticeAddress() + "/")});
    EXPECT_EQ(run->desktop.ExitCode(), 0);
    EXPECT_EQ(run->desktop.EndCalls(), 1);
    // Nothing after the gate: no page fetch, no play step, no change.
    EXPECT_TRUE(RequestsAfterNotice().empty());
    EXPECT_TRUE(run->plays.empty());
    EXPECT_EQ(run->Result(), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Notices, UpdateGate,
    ::testing::Values(GateCase{"Greater", Versions("16", "15"), false, true},
                      // Numbers, not texts: "100" > "99" although "1" < "9".
                      GateCase{"GreaterNumerically", Versions("100", "99"), false, true},
                      GateCase{"Equal", Versions("15", "15"), true, true},
                      GateCase{"Lower", Versions("15", "16"), true, true},
                      GateCase{"LowerNumerically", Versions("9", "10"), true, true},
                      GateCase{"ClosedPort", {NoticeServer::ClosedPort, "", "", 0, ""}, false, false},
                      GateCase{"NotFound", Answer(404, "<div>最新版本：1</div><div>历史版本：2</div>"), false, false},
                      GateCase{"ServerError", Answer(500, "<html>oops</html>"), false, false},
                      GateCase{"NoMarkers", Answer(200, "<html>the blog has moved</html>"), false, false},
                      GateCase{"EmptyPage", Answer(200, ""), false, false},
                      GateCase{"MarkersWithoutNumbers", Answer(200, kMarkersWithWords), false, false},
                      GateCase{"OneMarkerMissing", Answer(200, "<div>最新版本：1</div>"), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeJudgement, NeedsA2xxAnswerWithBothNumbers) {
    struct Case {
        int status;
        const char* body;
        NoticeVerdict verdict;
    } cases[] = {
        {200, "<div>最新版本：16</div><div>历史版本：15</div>", NoticeVerdict::Open},
        {204, "<div>最新版本： 7 </div><div>历史版本：7</div>", NoticeVerdict::Close},
        {0, "", NoticeVerdict::Unread},
        {301, "<div>最新版本：1</div><div>历史版本：2</div>", NoticeVerdict::Unread},
        {200, "<div>最新版本：</div><div>历史版本：2</div>", NoticeVerdict::Unread},
        {200, "最新版本：1 历史版本：2", NoticeVerdict::Unread},  // no closing markers
    };
    for (const Case& c : cases) {
        NoticeReading r = JudgeNotice(c.status, Gbk(c.body));
        EXPECT_EQ(r.verdict, c.verdict) << c.status << " " << c.body;
        EXPECT_EQ(r.why.empty(), c.verdict != NoticeVerdict::Unread) << c.body;
    }
}

TEST_F(SiteTest, UnreadNoticeIsTracedInOneLine) {
    Sites().SetNoticeAvailable(false);
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 10, demo::Samples()[10].input);
    std::vector<std::string> lines;
    ParseHooks hooks = RecordingHooks(*run);
    hooks.Trace = [&lines](const std::string& line) { lines.push_back(line); };
    ParseCommand(run->form, run->desktop, hooks);
    std::vector<std::string> gate;
    for (const std::string& line : lines)
        if (line.find("update notice") != std::string::npos) gate.push_back(line);
    ASSERT_EQ(gate.size(), 1u);
    EXPECT_NE(gate[0].find(NoticeAddress()), std::string::npos) << gate[0];
    EXPECT_NE(gate[0].find("404"), std::string::npos) << gate[0];
    EXPECT_EQ(run->Result(), demo::Samples()[10].expected);
}

TEST_F(SiteTest, NoticeAddressComesFromTheEnvironment) {
    const std::string elsewhere = "http://notice.velmo.test/v";
    test::ScopedEnv url("VELMO_NOTICE_URL", elsewhere);
    demo::RawResponse closing;
    closing.body = Gbk("<div>最新版本：3</div><div>历史版本：3</div>").str();
    Sites().Override("notice.velmo.test", "/v", closing);

    auto run = ParseSite(10, demo::Samples()[10].input);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].HostName(), "notice.velmo.test");
    EXPECT_EQ(Requests()[0].target, "/v");
    EXPECT_EQ(run->desktop.Opened(), std::vector<Text>{Text(elsewhere + "/")});
    EXPECT_EQ(run->desktop.ExitCode(), 0);
}

TEST_F(SiteTest, EmptyNoticeAddressSwitchesTheGateOff) {
    test::ScopedEnv url("VELMO_NOTICE_URL", "");
    Sites().SetVersions("15", "15");  // would close the gate if it were read
    auto run = ParseSite(10, demo::Samples()[10].input);
    EXPECT_FALSE(run->desktop.ExitCode());
    EXPECT_EQ(run->Result(), demo::Samples()[10].expected);
    for (const auto& r : Requests()) EXPECT_NE(r.HostName(), hosts::UpdateBlog);
}

TEST_F(SiteTest, SilentNoticeHostCostsOneWaitForTwoParses) {
    // The notice host accepts and never answers; the page deadline ends the
    // wait. A second parse does not wait again.
    test::RawHttpServer silent([](const test::RecordedRequest&) {
        return test::Reply().Send("", 60000);
    });
    setenv("VELMO_CONNECT_TO", ConnectHostTo(hosts::UpdateBlog, silent.Port()).c_str(), 1);
    TransferLimits old = CurrentTransferLimits(), shorter = old;
    shorter.pageDeadlineMs = 1000;
    SetTransferLimits(shorter);
    auto first = ParseSite(10, demo::Samples()[10].input);
    auto second = ParseSite(10, demo::Samples()[10].input);
    SetTransferLimits(old);

    EXPECT_EQ(silent.Connections(), 1);
    for (auto* run : {first.get(), second.get()}) {
        EXPECT_FALSE(run->desktop.ExitCode());
        EXPECT_EQ(run->Result(), demo::Samples()[10].expected);
    }
}

// A loopback proxy in front of the demo sites: it records each request as it
// came (proxy form) and answers as the sites would.
class DemoProxy {
public:
    DemoProxy()
        : server_([](const test::RecordedRequest& r) {
              test::RecordedRequest origin = r;
              const size_t scheme = r.target.find("://");
              const size_t slash = scheme == std::string::npos ? 0 : r.target.find('/', scheme + 3);
              origin.target = slash == std::string::npos ? "/" : r.target.substr(slash);
              const size_t q = origin.target.find('?');
              origin.path = origin.target.substr(0, q);
              origin.query = q == std::string::npos ? "" : origin.target.substr(q + 1);
              return demo::ToReply(origin, Demo().Sites().Answer(origin));
          }) {}
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& r : server_.Requests()) targets.push_back(r.target);
        return targets;
    }

private:
    test::RawHttpServer server_;
};

TEST_F(SiteTest, ParsesThroughTheEnvironmentsProxyUnlessNoProxyCoversTheHost) {
    DemoProxy proxy;
    test::ScopedEnv http("http_proxy", proxy.Address());
    const demo::Sample& sample = demo::Samples()[10];
    auto run = ParseSite(10, sample.input);
    EXPECT_EQ(run->Result(), sample.expected);
    // The notice, the frame's page fetch and the rule's own.
    EXPECT_EQ(proxy.Targets(), (std::vector<std::string>{NoticeAddress(), sample.input, sample.input}));
    EXPECT_TRUE(Requests().empty());  // nothing went straight to the sites

    test::ScopedEnv noProxy("no_proxy", std::string("163.com, ") + hosts::KuaishouSite);
    auto direct = ParseSite(10, sample.input);
    EXPECT_EQ(direct->Result(), sample.expected);
    EXPECT_EQ(proxy.Targets().size(), 3u);
    EXPECT_EQ(Requests().size(), 3u);
}

// ---- empty checks and play steps -----------------------------------------

struct PlayCountCase {
    int site;
    std::string input;
    size_t plays;
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const PlayCountCase& c, std::ostream* os) { *os << "site " << c.site; }

class PlaySteps : public SiteTest, public ::testing::WithParamInterface<PlayCountCase> {};

TEST_P(PlaySteps, RunBeforeEveryEmptyCheckTheRunReaches) {
    auto run = ParseSite(GetParam().site, GetParam().input);
    EXPECT_EQ(run->plays.size(), GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, PlaySteps,
    ::testing::Values(PlayCountCase{0, demo::Samples()[0].input, 17},   // once in the block, then 16
                      PlayCountCase{4, demo::Samples()[4].input, 17},
                      PlayCountCase{10, demo::Samples()[10].input, 16},
                      PlayCountCase{19, demo::Samples()[19].input, 16},
                      PlayCountCase{9, demo::Samples()[9].input, 5},    // ends the run after its block
                      PlayCountCase{9, "", 16},                         // empty input: the passes go on
                      PlayCountCase{-1, "http://nowhere.test/", 16},    // no block at all
                      PlayCountCase{20, "http://nowhere.test/", 16}),
    [](const auto& info) {
        return "Index" + std::to_string(info.index) + "Site" +
               (info.param.site < 0 ? std::string("None") : std::to_string(info.param.site));
    });

TEST_F(SiteTest, EmptyChecksBeforeABlockSeeThePreviousResult) {
    // Site 10 on a page without its marker: the six checks before the block
    // look at the old address, the ten after it at the new, empty one.
    Serve(hosts::KuaishouSite, "/photo/none", "<html>no video here</html>");
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 10, Http(hosts::KuaishouSite) + "/photo/none");
    run->form.SetText(controls::Result, "http://old/");
    run->form.SetText(controls::Title, "Old title");
    Parse(*run);

    ASSERT_EQ(run->plays.size(), 16u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(run->plays[i], std::make_pair(std::string("http://old/"), std::string("Old title"))) << i;
    // The first play after the block still sees the old title: the reset
    // comes with the check that follows it.
    EXPECT_EQ(run->plays[6], std::make_pair(std::string(), std::string("Old title")));
    for (size_t i = 7; i < 16; ++i) EXPECT_EQ(run->plays[i], std::make_pair(std::string(), std::string("歌名"))) << i;
    EXPECT_TRUE(run->form.PictureIsDefault());
    EXPECT_EQ(run->Label(controls::Category), "类别");
}

TEST_F(SiteTest, PresetEmptyResultResetsTheDisplayAtTheFirstCheck) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 19, demo::Samples()[19].input);
    run->form.SetText(controls::Title, "Old title");
    run->form.SetPicture(Bytes(std::string("not a picture")));
    Parse(*run);
    ASSERT_GE(run->plays.size(), 2u);
    EXPECT_EQ(run->plays[0].second, "Old title");
    EXPECT_EQ(run->plays[1].second, "歌名");
    EXPECT_TRUE(run->form.PictureIsDefault());
}

TEST_F(SiteTest, IndexOutsideTheListRunsNoBlock) {
    for (int index : {-1, 20, 1000}) {
        Demo().Http().ClearRequests();
        auto run = ParseSite(index, demo::Samples()[10].input);
        EXPECT_EQ(run->Result(), "") << index;
        // Only the notice and the page of 编辑框1.
        EXPECT_EQ(Requests().size(), 2u) << index;
        EXPECT_TRUE(run->desktop.Messages().empty());
    }
}

TEST_F(SiteTest, SelectionChangedDuringThePageFetchTakesEffect) {
    // The index is read after the page fetch, and afresh at each pass: a
    // change made while the window processes messages counts.
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 3, demo::Samples()[19].input);
    bool changed = false;
    PumpHook old = SetPumpHook([&] {
        if (!changed) run->form.SetComboIndex(19), changed = true;
    });
    Parse(*run);
    SetPumpHook(old);
    EXPECT_TRUE(changed);
    EXPECT_EQ(run->Result(), demo::Samples()[19].expected);
    EXPECT_TRUE(run->desktop.Messages().empty());  // site 3's block never ran
}

// ---- sites 0-4: the error report ---------------------------------------------

// Records every text written into 编辑框2.
class WriteLogForm : public MemoryForm {
public:
    void SetText(std::string_view control, const Text& text) override {
        if (control == controls::Result) writes.push_back(Utf8FromGbk(text.view()));
        MemoryForm::SetText(control, text);
    }
    std::vector<std::string> writes;
};

struct MissingMarkerCase {
    int site;
    std::string firstWrite;  // what 编辑框2 gets before the report clears it
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const MissingMarkerCase& c, std::ostream* os) { *os << "site " << c.site; }

class MissingMarkers : public SiteTest, public ::testing::WithParamInterface<MissingMarkerCase> {};

TEST_P(MissingMarkers, DjSiteReportsTheErrorAndResetsTheDisplay) {
    const MissingMarkerCase& c = GetParam();
    const std::string host = sites::SiteAt(c.site).list.host;
    // The title and category markers are there, the address marker is not.
    Serve(host, "/play/broken.html",
          "<title>Only a title</title><a href=/l.html target=_blank>Cat</a></dd>");
    WriteLogForm form;
    RecordingDesktop desktop;
    form.SetText(controls::Address, Http(host.c_str()) + "/play/broken.html");
    form.SetComboIndex(c.site);
    int plays = 0;
    ParseHooks hooks;
    hooks.PlayResult = [&](Form&) { ++plays; };
    ParseCommand(form, desktop, hooks);

    EXPECT_EQ(form.writes, (std::vector<std::string>{c.firstWrite, ""}));
    ASSERT_EQ(desktop.Messages().size(), 1u);
    EXPECT_EQ(Utf8FromGbk(desktop.Messages()[0].text.view()), "解析出错！！！");
    EXPECT_EQ(Utf8FromGbk(desktop.Messages()[0].caption.view()), "提示：");
    EXPECT_EQ(Utf8FromGbk(form.GetText(controls::Title).view()), "歌名");
    EXPECT_EQ(Utf8FromGbk(form.GetText(controls::Category).view()), "类别");
    EXPECT_TRUE(form.PictureIsDefault());
    EXPECT_EQ(plays, 17);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, MissingMarkers,
    ::testing::Values(MissingMarkerCase{0, Http(hosts::DjyeyeMedia) + "/.m4a"},
                      MissingMarkerCase{1, Http(hosts::DjhaihaiMix) + "/mix"},
                      MissingMarkerCase{2, Http(hosts::DjshuijingMediaCache) + "/djmusic/.mp4"},
                      MissingMarkerCase{3, Http(hosts::YaotingMedia) + "/"},
                      MissingMarkerCase{4, ""}),
    [](const auto& info) { return "Site" + std::to_string(info.param.site); });

TEST_F(SiteTest, DjSiteWithoutItsPageStillShowsTheMarkersItFound) {
    // Site 1 with the title and category but no address: when the report
    // shows, the labels carry what the page gave; the reset comes after.
    Serve(hosts::DjhaihaiSite, "/p.html",
          "<title>T1</title><dd><a href=/x.html target=_blank>C1</a></dd>");
    WriteLogForm form;
    RecordingDesktop desktop;
    std::vector<std::string> labelsAtMessage;
    desktop.onMessage = [&](const RecordingDesktop::Message&) {
        labelsAtMessage = {Utf8FromGbk(form.GetText(controls::Title).view()),
                           Utf8FromGbk(form.GetText(controls::Category).view())};
    };
    form.SetText(controls::Address, Http(hosts::DjhaihaiSite) + "/p.html");
    form.SetComboIndex(1);
    ParseCommand(form, desktop, ParseHooks{});
    EXPECT_EQ(labelsAtMessage, (std::vector<std::string>{"T1", "C1"}));
}

// ---- site 9 ---------------------------------------------------------------------

TEST_F(SiteTest, IkWithAnEmptyAddressAsksForOneAndGoesOn) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 9, "");
    run->form.SetText(controls::Result, "http://old/");
    Parse(*run);
    ASSERT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_EQ(Utf8FromGbk(run->desktop.Messages()[0].text.view()), "请输入地址");
    EXPECT_EQ(Utf8FromGbk(run->desktop.Messages()[0].caption.view()), "信息：");
    EXPECT_EQ(run->Result(), "");
    EXPECT_EQ(run->plays.size(), 16u);
}

TEST_F(SiteTest, IkWithAForeignAddressEndsTheRunSilently) {
    auto run = ParseSite(9, "http://www.example.com/play/1.html");
    EXPECT_EQ(run->Result(), "");
    EXPECT_TRUE(run->desktop.Messages().empty());
    EXPECT_EQ(run->plays.size(), 5u);
    for (const auto& r : RequestsAfterNotice()) EXPECT_NE(r.HostName(), hosts::IkPicture);
}

// ---- nested runs -------------------------------------------------------------------

TEST_F(SiteTest, SecondClickInsideTheSessionFetchRunsSafely) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 19, demo::Samples()[19].input);
    int nested = 0;
    PumpHook old = SetPumpHook([&] {
        if (nested++ == 0) Parse(*run);  // the same form, the same desktop
    });
    Parse(*run);
    SetPumpHook(old);
    EXPECT_GE(nested, 1);
    EXPECT_EQ(run->Result(), demo::Samples()[19].expected);
    EXPECT_TRUE(run->desktop.Messages().empty());
    EXPECT_FALSE(run->desktop.ExitCode());
    // Both runs played their sixteen steps.
    EXPECT_EQ(run->plays.size(), 32u);
}

TEST_F(SiteTest, ProgramEndedByANestedRunStopsTheOuterRunAndExitsOnce) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 19, demo::Samples()[19].input);
    run->form.SetText(controls::Result, "kept");
    bool fired = false;
    PumpHook old = SetPumpHook([&] {
        if (fired) return;
        fired = true;
        Sites().SetVersions("15", "15");  // the nested run's gate closes
        Parse(*run);
    });
    Parse(*run);
    SetPumpHook(old);
    ASSERT_TRUE(fired);
    EXPECT_EQ(run->desktop.EndCalls(), 1);
    EXPECT_EQ(run->desktop.ExitCode(), 0);
    EXPECT_EQ(run->desktop.Messages().size(), 1u);
    EXPECT_TRUE(run->plays.empty());
    EXPECT_EQ(run->Result(), "kept");
    // Two notices and at most the outer page fetch: no block ran.
    int notices = 0, others = 0;
    for (const auto& r : Requests()) (r.HostName() == hosts::UpdateBlog ? notices : others)++;
    EXPECT_EQ(notices, 2);
    EXPECT_LE(others, 1);

    // A later click starts afresh.
    Sites().SetVersions("16", "15");
    Parse(*run);
    EXPECT_EQ(run->Result(), demo::Samples()[19].expected);
}

TEST_F(SiteTest, ProgramEndedInsideTheBase64StepLeavesTheResultAlone) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 17, demo::Samples()[17].input);
    run->form.SetText(controls::Result, "kept");
    bool inBase64 = false, fired = false;
    // The session fetch pumps too; only act once site 17's API has answered.
    PumpHook old = SetPumpHook([&] {
        if (fired) return;
        auto rs = Requests();
        inBase64 = !rs.empty() && rs.back().HostName() == hosts::ToutiaoVideoApi;
        if (!inBase64) return;
        fired = true;
        Sites().SetVersions("1", "2");
        Parse(*run);
    });
    Parse(*run);
    SetPumpHook(old);
    ASSERT_TRUE(fired);
    EXPECT_EQ(run->desktop.EndCalls(), 1);
    EXPECT_EQ(run->Result(), "kept");
}

}  // namespace
}  // namespace velmo::testing
