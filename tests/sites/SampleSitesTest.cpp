// Every site rule against its sample folder (sites/): the controls
// it fills and the requests it sends, both as the folder writes them; then
// what the folders cannot say (the list rows, the saved file, raw bytes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "SampleCheck.h"
#include "SiteData.h"
#include "SiteTestSupport.h"
#include "platform/Controls.h"
#include "text/ListAddress.h"

namespace velmo::testing {
namespace {

std::string Media(const char* name) { return demo::FileBytes(std::string(VELMO_DEMO_MEDIA_DIR) + "/" + name); }

// The sample folder of a site, through its registry entry.
std::string SiteFolderPath(int site) { return demo::DefaultSitesFolder() + "/" + sites::SiteAt(site).folder; }

// One case of a site's folder: "main" (the folder's own files) or a folder
// under its cases/. A folder whose cases cannot be listed gives one case
// that fails with the reason.
struct SampleCase {
    int site;
    std::string name;
    std::string error;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << "site " << c.site << ", case " << c.name; }

// Every case of every site, listed when the tests are registered.
std::vector<SampleCase> AllCases() {
    std::vector<SampleCase> all;
    for (int site = 0; site < sites::kSiteCount; ++site) {
        try {
            for (std::string& name : demo::CaseNames(SiteFolderPath(site))) all.push_back({site, std::move(name), {}});
        } catch (const std::exception& e) {
            all.push_back({site, "unreadable_cases", e.what()});
        }
    }
    return all;
}

// A request as the sample folders write it: "METHOD http://host/target",
// CR LF, then the header block.
template <class Request>
std::string Written(const Request& r) {
    return demo::WrittenRequest(r);
}

// Every folder under sites/ belongs to the site its number names,
// and every site names a folder of its own number.
TEST(SampleFolders, OneFolderPerSiteNamedByItsIndex) {
    std::set<std::string> named;
    for (int site = 0; site < sites::kSiteCount; ++site) {
        const std::string folder = sites::SiteAt(site).folder;
        char number[4];
        std::snprintf(number, sizeof number, "%02d-", site);
        EXPECT_EQ(folder.rfind(number, 0), 0u) << "site " << site << ": \"" << folder << "\"";
        named.insert(folder);
    }
    std::set<std::string> present;
    for (const auto& e : std::filesystem::directory_iterator(demo::DefaultSitesFolder()))
        if (e.is_directory()) present.insert(e.path().filename().string());
    EXPECT_EQ(present, named);
}

class SampleSites : public SiteTest, public ::testing::WithParamInterface<SampleCase> {};

// The case's input parsed against the demo, the case's own replies over the
// folders': every control its controls file names holds the text written
// there (图片框1: the demo picture named, or the built-in one; 信息框: the
// message boxes shown, in order), and the requests are exactly those of its
// requests file, in order, without a body.
TEST_P(SampleSites, ParsesTheSamplePage) {
    const int site = GetParam().site;
    ASSERT_EQ(GetParam().error, "");
    const std::string folder = demo::CaseFolder(SiteFolderPath(site), GetParam().name);
    const demo::SiteFolder data = demo::LoadSiteFolder(folder);
    ASSERT_FALSE(data.requests.empty());
    if (GetParam().name != demo::kMainCase) {
        demo::ReplyTable own;
        demo::LoadReplies(folder, own);
        Sites().OverrideReplies(std::move(own));
    }

    auto run = ParseSite(site, data.input);

    std::vector<std::string> messages;
    for (const auto& [name, text] : data.controls) {
        SCOPED_TRACE(name);
        if (name == demo::kMessageBoxKey) {
            messages.push_back(text);
        } else if (name == std::string_view(controls::Picture)) {
            if (text == demo::kBuiltInPicture) {
                EXPECT_TRUE(run->form.PictureIsDefault());
            } else {
                EXPECT_EQ(run->form.Picture().str(), Media(text.c_str()));
            }
        } else {
            EXPECT_EQ(run->Label(name.c_str()), text);
        }
    }
    std::vector<std::string> shown;
    for (const auto& m : run->desktop.Messages()) shown.push_back(Utf8FromGbk(m.text.view()));
    EXPECT_EQ(shown, messages);
    EXPECT_FALSE(run->desktop.ExitCode());

    auto rs = Requests();
    std::string sent;
    for (const auto& r : rs) sent += Written(r) + "\n";
    SCOPED_TRACE(sent);
    ASSERT_EQ(rs.size(), data.requests.size());
    for (size_t i = 0; i < rs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(demo::MatchesWildcards(Written(data.requests[i]), Written(rs[i])))
            << "expected:\n" << Written(data.requests[i]) << "sent:\n" << Written(rs[i]);
        EXPECT_EQ(rs[i].body, "");
    }
}

// Site03_main, Site03_no_markers, ...
INSTANTIATE_TEST_SUITE_P(EveryCase, SampleSites, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    char site[8];
    std::snprintf(site, sizeof site, "Site%02d_", info.param.site);
    return site + info.param.name;
});

// A case's replies answer before the folder's only until the next test's
// set-up clears them.
TEST_F(SiteTest, CaseRepliesLastUntilCleared) {
    const std::string folder = demo::CaseFolder(SiteFolderPath(3), "no_markers");
    demo::ReplyTable own;
    demo::LoadReplies(folder, own);
    ASSERT_FALSE(own.empty());
    Sites().OverrideReplies(own);
    EXPECT_EQ(ParseSite(3, demo::Samples()[3].input)->Result(), "");
    Sites().ClearOverrides();
    EXPECT_EQ(ParseSite(3, demo::Samples()[3].input)->Result(), demo::Samples()[3].expected);
}

TEST_F(SiteTest, MeipaiFillsTheListWithDecodableTilesInPageOrder) {
    auto run = std::make_unique<RunRecord>();
    PrepareForm(*run, 8, demo::Samples()[8].input);
    run->form.SetText(controls::Result, "http://before/");
    Parse(*run);
    Parse(*run);  // the second run replaces the rows of the first

    const char* ids[] = {"770185343", "770212861", "770230519"};
    ASSERT_EQ(run->form.ListRows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& row = run->form.ListRows()[i];
        EXPECT_EQ(row[1].str(), ids[i]);
        EXPECT_EQ(DecodeListAddress(row[0]).str(), Http(hosts::MeipaiSite) + "/media/" + ids[i] + ".mp4");
        EXPECT_TRUE(row[2].empty());
    }
    // The block writes no address: the box keeps the previous run's.
    EXPECT_EQ(run->Result(), "http://before/");
}

TEST_F(SiteTest, QingfengStoresTheMediaInTheDownloadFolder) {
    auto run = ParseSite(5, "144459");
    const std::string path = downloads_ + "/144459.mp4";
    EXPECT_EQ(run->files, std::vector<std::string>{path});
    EXPECT_EQ(demo::FileBytes(path), Media("sample.mp4"));

    // A second run overwrites the file and leaves nothing else behind.
    ParseSite(5, "144459");
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"144459.mp4"});
}

TEST_F(SiteTest, WeiboSendsItsCookieAndDecodesPercentsWithoutConversion) {
    // Marker in capitals, a UTF-8 percent sequence that must stay raw bytes.
    Serve(hosts::WeiboSite, "/tv/v/CAPS",
          "<div action-data=\"type=feedvideo&VIDEO_SRC=http%3A%2F%2Fweibo.com%2F%E8%A7%86.mp4\"></div>");
    auto run = ParseSite(15, Http(hosts::WeiboSite) + "/tv/v/CAPS");
    EXPECT_EQ(run->form.GetText(controls::Result).str(), "http://weibo.com/\xE8\xA7\x86.mp4");
    EXPECT_EQ(Requests().back().Header("Cookie"), std::string("SUB=") + hosts::WeiboSubCookie);
}

TEST_F(SiteTest, YulePercentDecodesUtf8IntoGbk) {
    auto run = ParseSite(7, "317885");
    // 舞曲 arrives as six UTF-8 bytes in percent form and leaves as four GBK bytes.
    EXPECT_EQ(run->form.GetText(controls::Result).str(), Gbk(demo::Samples()[7].expected).str());
    EXPECT_NE(run->form.GetText(controls::Result).str().find("\xCE\xE8\xC7\xFA"), std::string::npos);
}

}  // namespace
}  // namespace velmo::testing
