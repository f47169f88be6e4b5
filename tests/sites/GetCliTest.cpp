// velmo-cli get and the batch runs as a user runs them: a child process
// parsing against the in-process demo server and saving the media, with a
// raw fixture server standing in for a media host where a test needs
// broken-off, resumed or redirected transfers.
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "SiteTestSupport.h"
#include "base/Ascii.h"
#include "support/CliRunner.h"
#include "loopback/RawHttpServer.h"

namespace velmo::testing {
namespace {

namespace fs = std::filesystem;
using velmo::test::CliChild;
using velmo::test::CliResult;
using velmo::test::RecordedRequest;
using velmo::test::Reply;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A strict check that a line is one JSON value (RFC 8259) in well-formed
// UTF-8, as a program reading the batch output would parse it.
class JsonCheck {
public:
    // One value must be followed by nothing but whitespace, so text after it, such as a second
    // closing brace, fails.
    static bool Valid(std::string_view s) {
        JsonCheck c(s);
        return c.Value(0) && c.AtEnd();
    }

private:
    explicit JsonCheck(std::string_view s) : s_(s) {}
    void Ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool AtEnd() {
        Ws();
        return i_ == s_.size();
    }
    bool Eat(char c) {
        Ws();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    // Recursive descent that gives up past depth 64. Objects and arrays share one loop, where each
    // object member first needs a string key and a colon. An empty container is accepted only
    // right after its opening bracket, so "[1,]" fails: every comma must be followed by a value.
    bool Value(int depth) {
        Ws();
        if (depth > 64 || i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '"') return String();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            if (Eat(close)) return true;
            do {
                if (close == '}' && !(Ws(), String() && Eat(':'))) return false;
                if (!Value(depth + 1)) return false;
            } while (Eat(','));
            return Eat(close);
        }
        // true, false and null are matched as prefixes at the current position.
        for (std::string_view word : {"true", "false", "null"})
            if (s_.substr(i_, word.size()) == word) return i_ += word.size(), true;
        // Numbers are checked loosely: any run of digits, dots, signs and exponent letters that
        // ends in a digit passes, e.g. "-2.5e3"; "1." fails.
        size_t start = i_;
        if (s_[i_] == '-') ++i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                  s_[i_] == 'e' || s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-'))
            ++i_;
        return i_ > start && std::isdigit(static_cast<unsigned char>(s_[i_ - 1]));
    }
    bool String() {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        for (++i_; i_ < s_.size();) {
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') return ++i_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ + 1 >= s_.size()) return false;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    for (size_t k = 2; k < 6; ++k)
                        if (i_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
                    i_ += 6;
                } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
                    i_ += 2;
                } else {
                    return false;
                }
                continue;
            }
            // UTF-8: the lead byte tells the length; each follower is 10xxxxxx.
            size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            if (n == 0 || i_ + n > s_.size()) return false;
            for (size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(s_[i_ + k]) & 0xC0) != 0x80) return false;
            if (n == 3 && ((c == 0xE0 && static_cast<unsigned char>(s_[i_ + 1]) < 0xA0) ||
                           (c == 0xED && static_cast<unsigned char>(s_[i_ + 1]) >= 0xA0)))
                return false;  // overlong, or a surrogate
            // A lead byte of F0 followed by a byte below 90 is overlong, and F4 followed by 90 or
            // above goes past the highest code point.
            if (n == 4 && ((c == 0xF0 && static_cast<unsigned char>(s_[i_ + 1]) < 0x90) ||
                           (c == 0xF4 && static_cast<unsigned char>(s_[i_ + 1]) >= 0x90)))
                return false;
            i_ += n;
        }
        // Reaching the end without a closing quote fails.
        return false;
    }
    std::string_view s_;
    size_t i_ = 0;
};

// A trailing newline adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string DemoMedia(const char* name) { return ReadAll(std::string(VELMO_DEMO_MEDIA_DIR) + "/" + name); }

// The media of the resume tests: 1000 bytes that tell their positions apart.
std::string Media1000() {
    std::string s;
    // Byte i is 'a' + i % 26 + (i / 26) % 3, e.g. byte 0 is 'a', byte 26 is 'b' and byte 400 is
    // 'k', so a splice at the wrong offset shows in the content.
    for (int i = 0; i < 1000; ++i) s += static_cast<char>('a' + i % 26 + (i / 26) % 3);
    return s;
}

class GetCli : public SiteTest {
protected:
    // Saving into out, inside the downloads folder, lets a test check afterwards that nothing was
    // written next to it.
    void SetUp() override {
        SiteTest::SetUp();
        out_ = downloads_ + "/out";
        fs::create_directory(out_);
    }

    CliResult Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return velmo::test::RunCliBinary(VELMO_CLI, args, env);
    }
    // get -o OUT --json for one site and input, with extra arguments first.
    CliResult Get(int site, const std::string& input, std::vector<std::string> extra = {},
                  std::vector<std::string> env = {}) {
        // Extra arguments go before the input, which stays last.
        std::vector<std::string> args = {"get", "--site", std::to_string(site), "-o", out_, "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(input);
        return Run(args, env);
    }
    std::vector<std::string> OutFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
        // Sorted, so comparisons do not depend on the order the directory lists its entries in.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A 要听舞曲网 page at /play/t.html with this title whose media lies at
    // mp3.yaoting.com/PATH.
    void ServeYaoting(const std::string& titleUtf8, const std::string& mediaPath) {
        demo::RawResponse r;
        r.contentType = "text/html; charset=gb2312";
        // The page is encoded in GBK to match the charset it declares, and the media path is
        // written into a script variable of the page.
        r.body = Gbk("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                     "<title>" + titleUtf8 + "</title></head><body><script>var danceFilePath = \"" +
                     mediaPath + "\";</script></body></html>")
                     .str();
        // Override replaces what the demo serves at this path, so each call serves the latest
        // title.
        Sites().Override(hosts::YaotingSite, "/play/t.html", r);
    }
    static std::string YaotingPage() { return Http(hosts::YaotingSite) + "/play/t.html"; }
    // Sends the 要听舞曲网 media host to a fixture server, every other host to the demo.
    std::vector<std::string> MediaHostTo(const velmo::test::RawHttpServer& media) {
        // Through VELMO_CONNECT_TO in the child's environment, connections to the media host go to
        // the fixture's port.
        return {"VELMO_CONNECT_TO=" + ConnectHostTo(hosts::YaotingMedia, media.Port())};
    }

    std::string out_;
};

TEST_F(GetCli, SavesADjSiteUnderItsTitleAndAVideoSiteUnderTheAddressName) {
    CliResult r = Get(0, demo::Samples()[0].input);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string song = out_ + "/夜店舞曲 慢摇串烧.m4a";
    // The JSON line holds the path, the byte count, the parsed address, the title and the resumed
    // flag, in that order.
    EXPECT_EQ(r.out, "{\"path\":\"" + song + "\",\"bytes\":" + std::to_string(DemoMedia("sample.m4a").size()) +
                         ",\"address\":\"" + demo::Samples()[0].expected +
                         "\",\"title\":\"夜店舞曲 慢摇串烧\",\"resumed\":false}\n");
    EXPECT_EQ(ReadAll(song), DemoMedia("sample.m4a"));

    // A video site sets no title: the name comes from the address.
    r = Get(10, demo::Samples()[10].input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"title\":\"\""), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(out_ + "/3xhq8fz.mp4"), DemoMedia("sample.mp4"));
    // Both files sit side by side, in sorted order.
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"3xhq8fz.mp4", "夜店舞曲 慢摇串烧.m4a"}));
}

TEST_F(GetCli, SiteEightDecodesTheChosenListRow) {
    // --row picks one row of the parsed list, counting from 1.
    CliResult r = Get(8, demo::Samples()[8].input, {"--row", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"address\":\"" + Http(hosts::MeipaiSite) + "/media/770212861.mp4\""), std::string::npos)
        << r.out;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"770212861.mp4"});

    r = Get(8, demo::Samples()[8].input, {"--row", "4"});  // three rows only
    // Asking for a row that does not exist exits 4 and names the row.
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("no row 4"), std::string::npos) << r.err;
}

// The user's file keeps both its name and its contents; each later run takes the lowest free
// number, first (2) and then (3).
TEST_F(GetCli, ATakenNameGetsTheNextNumber) {
    std::ofstream(out_ + "/夜店舞曲 慢摇串烧.m4a") << "the user's own file";
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Get(0, demo::Samples()[0].input).status, 0);
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧.m4a"), "the user's own file");
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧 (2).m4a"), DemoMedia("sample.m4a"));
    EXPECT_EQ(ReadAll(out_ + "/夜店舞曲 慢摇串烧 (3).m4a"), DemoMedia("sample.m4a"));
}

// Each title is cleaned before it names the file: slashes and backslashes become '_', control
// bytes are dropped, a leading dot goes, a title with nothing left falls back to the name in the
// media address, and long titles are cut at whole characters.
TEST_F(GetCli, HostileTitlesLandSafelyInsideTheFolder) {
    const std::string longTitle = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "舞";  // 300 bytes of UTF-8
        return s;
    }();
    struct Case {
        std::string title, name;
    } cases[] = {
        {"../../x", "___x.mp3"},
        {"a/b\\c", "a_b_c.mp3"},
        {"a\x01" "b\tc\x7f", "abc.mp3"},
        {".hidden", "hidden.mp3"},
        {"..", "t.mp3"},  // nothing left of it: the address's name
        {"", "t.mp3"},
        {longTitle, longTitle.substr(0, 195) + ".mp3"},  // whole characters, 199 bytes
    };
    for (const Case& c : cases) {
        ServeYaoting(c.title, "d/t.mp3");
        CliResult r = Get(3, YaotingPage());
        ASSERT_EQ(r.status, 0) << c.title << r.err;
        EXPECT_EQ(OutFiles(), std::vector<std::string>{c.name}) << c.title;
        EXPECT_LE(OutFiles().front().size(), 200u);
        // The folder is emptied between cases, so OutFiles shows only the current case's name.
        fs::remove_all(out_);
        fs::create_directory(out_);
    }
    // Nothing climbed out of the output folder.
    EXPECT_EQ(DownloadedFiles(), std::vector<std::string>{"out"});
}

// One fixture server, whose answer depends on mode, is taken through a transfer that breaks off, a
// resume refused for a Content-Range that does not continue the part, a good resume from byte 400,
// and a server that ignores Range so the file starts over.
TEST_F(GetCli, ABrokenOffDownloadIsResumedWithARange) {
    const std::string media = Media1000();
    enum Mode { kCut, kPartial, kWrongRange, kWhole };
    std::atomic<int> mode{kCut};
    velmo::test::RawHttpServer server([&](const RecordedRequest& req) {
        Reply reply;
        if (mode == kCut)  // the head promises 1000 bytes, 400 come, then the line drops
            return reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + media.substr(0, 400)).Close();
        // Only the exact range that continues the 400 bytes on disk gets the 206; any other
        // request in this mode falls through to the whole file with 200.
        if (mode == kPartial && req.Header("Range") == "bytes=400-")
            return velmo::test::Respond(206, {"Content-Range: bytes 400-999/1000"}, media.substr(400));
        if (mode == kWrongRange) return velmo::test::Respond(206, {"Content-Range: bytes 0-999/1000"}, media);
        return velmo::test::Respond(200, {}, media);  // the range ignored: the whole file
    });
    ServeYaoting("cut", "d/m.mp3");
    const auto env = MediaHostTo(server);
    const std::string part = out_ + "/cut.mp3.part";

    CliResult r = Get(3, YaotingPage(), {}, env);
    // A broken-off transfer exits 5, and standard error points to --continue.
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("--continue"), std::string::npos) << r.err;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3.part"});
    EXPECT_EQ(ReadAll(part), media.substr(0, 400));

    // A Content-Range that does not continue the part is refused; the part stays.
    mode = kWrongRange;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("Content-Range"), std::string::npos) << r.err;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3.part"});
    EXPECT_EQ(ReadAll(part), media.substr(0, 400));

    mode = kPartial;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"bytes\":1000,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"resumed\":true"), std::string::npos) << r.out;
    // The resume asked from byte 400, the size of the part on disk.
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=400-");
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3"});
    EXPECT_EQ(ReadAll(out_ + "/cut.mp3"), media);

    // Cut again, then a server that answers 200 to the range: started over.
    fs::remove(out_ + "/cut.mp3");
    mode = kCut;
    EXPECT_EQ(Get(3, YaotingPage(), {}, env).status, 5);
    mode = kWhole;
    r = Get(3, YaotingPage(), {"--continue"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    // A 200 to a ranged request carries the whole body, so the part is replaced rather than added
    // to, and resumed is false.
    EXPECT_NE(r.out.find("\"resumed\":false"), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(out_ + "/cut.mp3"), media);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"cut.mp3"});
}

// The media of the download cases: n bytes that tell their positions apart,
// in versions that differ everywhere (the file before and after it changed).
std::string Media(size_t n, char version) {
    std::string s;
    // Example: in the '0' version, byte 23 is '0' + 0 + 1 = '1', while byte 0 is '0'.
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(version + i % 23 + (i / 23) % 3);
    return s;
}

// The first n bytes of chunk repeated without end.
std::string Repeated(const std::string& chunk, size_t n) {
    // Example: Repeated("ab", 5) is "ababa".
    std::string s;
    while (s.size() < n) s += chunk;
    return s.substr(0, n);
}

// kA and kB are two versions of a 3000-byte file; kC is a different, longer file.
const std::string kA = Media(3000, 'a');
const std::string kB = Media(3000, 'A');
const std::string kC = Media(4000, '0');

using Step = std::function<Reply(const RecordedRequest&)>;

Step Whole(const std::string& body, std::vector<std::string> headers = {}) {
    return [=](const RecordedRequest&) { return velmo::test::Respond(200, headers, body); };
}
// A 206 carrying body[first..last] and naming `total` (as given, so a test
// can send any text there).
Step Part(const std::string& body, size_t first, size_t last, const std::string& total,
          std::vector<std::string> headers = {}) {
    // Example: Part(kA, 1000, 2999, "3000") sends the 2000 bytes starting at 1000, with
    // "Content-Range: bytes 1000-2999/3000".
    headers.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + total);
    return [=](const RecordedRequest&) {
        return velmo::test::Respond(206, headers, body.substr(first, last - first + 1));
    };
}
Step Raw(int status, std::vector<std::string> headers, std::string body) {
    return [=](const RecordedRequest&) { return velmo::test::Respond(status, headers, body); };
}
// A 200 whose head promises the whole body; n bytes come, then the line drops.
Step Cut(const std::string& body, size_t n, std::vector<std::string> headers = {}) {
    return [=](const RecordedRequest&) {
        // Content-Length names the whole body, so closing the line after n bytes leaves the client
        // with a short transfer.
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        for (const std::string& h : headers) head += h + "\r\n";
        return Reply().Send(head + "\r\n" + body.substr(0, n)).Close();
    };
}
// A server that keeps its file and honours Range and If-Range as it should.
Step Honest(const std::string& body, const std::string& etag) {
    return [=](const RecordedRequest& req) {
        const std::string range = req.Header("Range");
        const std::string ifRange = req.Header("If-Range");
        // A request without a bytes= range, or with an If-Range other than the current ETag, gets
        // the whole body with 200. Otherwise it gets the body from the first byte asked for to the
        // end; stoul stops at the '-', so "bytes=1500-" gives 1500.
        if (range.rfind("bytes=", 0) != 0 || (!ifRange.empty() && ifRange != etag))
            return velmo::test::Respond(200, {"ETag: " + etag}, body);
        size_t first = std::stoul(range.substr(6));
        return velmo::test::Respond(206, {"ETag: " + etag, "Content-Range: bytes " + std::to_string(first) + "-" +
                                              std::to_string(body.size() - 1) + "/" + std::to_string(body.size())},
                                    body.substr(first));
    };
}

// The Range and If-Range lines of one request ("" when absent).
struct Asked {
    std::string range, ifRange;
    // The defaulted comparison lets a test compare the whole list of requests at once.
    bool operator==(const Asked&) const = default;
};

// One media server for a whole test, answering each request with the next
// step of the script in force; a request past the script gets a 500.
class ScriptedMedia {
public:
    // The handler can run while the test thread calls Script, so both take the lock on script_ and
    // next_. A request past the script gets a 500 "unscripted", so an unplanned request shows up
    // as a failure.
    ScriptedMedia()
        : server_([this](const RecordedRequest& req) {
              std::lock_guard<std::mutex> lock(mu_);
              return next_ < script_.size() ? script_[next_++](req) : velmo::test::Respond(500, {}, "unscripted");
          }) {}
    // The step index and the recorded requests are reset with the script, so Requests shows only
    // the run that follows.
    void Script(std::vector<Step> steps) {
        std::lock_guard<std::mutex> lock(mu_);
        script_ = std::move(steps);
        next_ = 0;
        server_.ClearRequests();
    }
    std::vector<Asked> Requests() const {
        std::vector<Asked> asked;
        for (const RecordedRequest& r : server_.Requests()) asked.push_back({r.Header("Range"), r.Header("If-Range")});
        return asked;
    }
    const velmo::test::RawHttpServer& server() const { return server_; }

private:
    std::mutex mu_;
    std::vector<Step> script_;
    size_t next_ = 0;
    // server_ is declared last, so it is built after, and torn down before, the mutex and script
    // its handler uses.
    velmo::test::RawHttpServer server_;
};

class GetDownloadCases : public GetCli {
protected:
    void SetUp() override {
        GetCli::SetUp();
        // Every case downloads the page titled t, so the files are named t.mp3 or t.mp3.part.
        ServeYaoting("t", "d/t.mp3");
    }
    CliResult GetT(std::vector<std::string> extra = {}) { return Get(3, YaotingPage(), extra, MediaHostTo(media_.server())); }
    std::map<std::string, std::string> OutContents() {
        std::map<std::string, std::string> files;
        for (const std::string& name : OutFiles()) files[name] = ReadAll(out_ + "/" + name);
        return files;
    }
    // Leaves what a run that broke off after n bytes of kA leaves (the
    // whole file when n is its length), the server naming these validators.
    void Seed(size_t n, std::vector<std::string> headers) {
        media_.Script({Cut(kA, n, headers)});
        CliResult r = GetT();
        // A cut short of the whole file exits 5 and leaves t.mp3.part; the full length exits 0 and
        // leaves t.mp3.
        ASSERT_EQ(r.status, n == kA.size() ? 0 : 5) << r.err;
    }
    ScriptedMedia media_;
};

// Each case sets up what an earlier run left, scripts the server's replies, and then checks the
// exit status, every file in the folder with its contents, the Range and If-Range of each request,
// and a piece of standard error. The cases cover short 206 replies continued with further ranges,
// files that changed between runs being fetched whole rather than spliced, sizes over --max-size,
// and control bytes in the server's headers.
TEST_F(GetDownloadCases, NoShortSplicedOrLostFile) {
    const std::string etagA = "ETag: \"a\"", etagB = "ETag: \"b\"";
    const std::string lmA = "Last-Modified: Mon, 06 Jan 2025 10:00:00 GMT";
    const std::string lmB = "Last-Modified: Tue, 07 Jan 2025 10:00:00 GMT";
    struct Case {
        const char* name;
        size_t seed;  // bytes of kA an earlier run left (0: none)
        std::vector<std::string> seedHeaders;
        std::vector<std::string> args;
        std::vector<Step> replies;
        int status;
        std::map<std::string, std::string> files;  // the folder afterwards
        std::vector<Asked> asked;
        std::string err = "";  // a piece of standard error
    } cases[] = {
        {"a fresh request answered by a short 206: the rest is fetched", 0, {}, {},
         {Part(kA, 0, 999, "3000", {etagA}), Part(kA, 1000, 2999, "3000", {etagA})}, 0,
         {{"t.mp3", kA}}, {{"", ""}, {"bytes=1000-", "\"a\""}}},
        {"a short 206 and then no more: the part stays, exit 5", 0, {}, {},
         {Part(kA, 0, 999, "3000"), Raw(503, {}, "busy")}, 5,
         {{"t.mp3.part", kA.substr(0, 1000)}}, {{"", ""}, {"bytes=1000-", ""}}, "503"},
        {"a resume answered by a short 206", 1500, {etagA}, {"--continue"},
         {Part(kA, 1500, 1999, "3000", {etagA}), Part(kA, 2000, 2999, "3000", {etagA})}, 0,
         {{"t.mp3", kA}}, {{"bytes=1500-", "\"a\""}, {"bytes=2000-", "\"a\""}}},
        {"a 206 of a total the server never reaches", 0, {}, {},
         {Part(kA, 0, 999, "3000"), Raw(416, {"Content-Range: bytes */1000"}, ""), Raw(503, {}, "")}, 5,
         {{"t.mp3.part", kA.substr(0, 1000)}}, {{"", ""}, {"bytes=1000-", ""}, {"", ""}}},
        {"a changed ETag, If-Range honoured: the new file from its start", 1500, {etagA}, {"--continue"},
         {Honest(kB, "\"b\"")}, 0, {{"t.mp3", kB}}, {{"bytes=1500-", "\"a\""}}},
        {"a changed ETag, If-Range ignored: never spliced", 1500, {etagA}, {"--continue"},
         {Part(kB, 1500, 2999, "3000", {etagB}), Whole(kB, {etagB})}, 0, {{"t.mp3", kB}},
         {{"bytes=1500-", "\"a\""}, {"", ""}}},
        {"a changed Last-Modified, If-Range ignored", 1500, {lmA}, {"--continue"},
         {Part(kB, 1500, 2999, "3000", {lmB}), Whole(kB, {lmB})}, 0, {{"t.mp3", kB}},
         {{"bytes=1500-", lmA.substr(15)}, {"", ""}}},
        {"a changed length without validators", 1500, {}, {"--continue"},
         {Part(kC, 1500, 3999, "4000"), Whole(kC)}, 0, {{"t.mp3", kC}}, {{"bytes=1500-", ""}, {"", ""}}},
        {"a file now shorter than the part", 1500, {}, {"--continue"},
         {Raw(416, {"Content-Range: bytes */1000"}, ""), Whole(kB.substr(0, 1000))}, 0,
         {{"t.mp3", kB.substr(0, 1000)}}, {{"bytes=1500-", ""}, {"", ""}}},
        {"a plain rerun over a part, the server failing: the part stays", 1500, {etagA}, {},
         {Raw(500, {}, "down")}, 5, {{"t.mp3.part", kA.substr(0, 1500)}}, {{"", ""}}},
        {"a plain rerun over a part that completes", 1500, {etagA}, {}, {Whole(kA)}, 0, {{"t.mp3", kA}}, {{"", ""}}},
        {"a 200 that breaks off before it overtakes the part", 1500, {etagA}, {"--continue"},
         {Cut(kB, 1000, {etagB})}, 5, {{"t.mp3.part", kA.substr(0, 1500)}}, {{"bytes=1500-", "\"a\""}}},
        {"a 200 that overtakes the part, then breaks off", 1500, {etagA}, {"--continue"},
         {Cut(kB, 2000, {etagB})}, 5, {{"t.mp3.part", kB.substr(0, 2000)}}, {{"bytes=1500-", "\"a\""}}},
        {"an endless body against --max-size", 0, {}, {"--max-size", "10K"},
         {[](const RecordedRequest&) {
             // The body repeats without end, so only --max-size stops it; 10K is 10240 bytes,
             // which is exactly what the part keeps.
             return Reply().Send("HTTP/1.1 200 OK\r\n\r\n").Repeat(kA.substr(0, 1000), -1);
         }},
         5, {{"t.mp3.part", Repeated(kA.substr(0, 1000), 10240)}}, {{"", ""}}, "--max-size"},
        {"a Content-Length past --max-size", 0, {}, {"--max-size", "2999"}, {Whole(kA)}, 5, {}, {{"", ""}},
         "size limit of 2999 bytes"},
        {"--continue on a finished file", 3000, {etagA}, {"--continue"}, {}, 0, {{"t.mp3", kA}}, {},
         "already complete"},
        {"control bytes in a Content-Range", 1500, {}, {"--continue"},
         {Raw(206, {"Content-Range: bytes 9\x1b]0;owned\x07-1/3000"}, "x")}, 5,
         {{"t.mp3.part", kA.substr(0, 1500)}}, {{"bytes=1500-", ""}}, "bytes 9\\x1b]0;owned\\x07-1/3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out_);
        fs::create_directory(out_);
        // A seed of 0 means no earlier run; the Script call that follows clears the requests Seed
        // made.
        if (c.seed) Seed(c.seed, c.seedHeaders);
        media_.Script(c.replies);
        CliResult r = GetT(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(OutContents(), c.files);
        EXPECT_EQ(media_.Requests(), c.asked);
        // c.err defaults to "", which find always locates, so cases without an expected message
        // pass this check.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Nothing from the server reaches the terminal raw.
        EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
    }
}

// Whether the part name is a hard or a symbolic link to a file elsewhere, and with or without
// --continue, the download goes to "t (2).mp3", the link is left in place, and the outside file
// keeps its contents.
TEST_F(GetDownloadCases, LinksAtThePartNameAreNeverWrittenThrough) {
    const std::string outside = downloads_ + "/outside.bin";
    for (bool hard : {true, false}) {
        for (bool resume : {false, true}) {
            SCOPED_TRACE(std::string(hard ? "hard" : "symbolic") + (resume ? " link, --continue" : " link"));
            fs::remove_all(out_);
            fs::create_directory(out_);
            std::ofstream(outside, std::ios::trunc) << "a file of the user's, elsewhere";
            if (hard) fs::create_hard_link(outside, out_ + "/t.mp3.part");
            else fs::create_symlink(outside, out_ + "/t.mp3.part");
            media_.Script({Whole(kA)});
            CliResult r = GetT(resume ? std::vector<std::string>{"--continue"} : std::vector<std::string>{});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(ReadAll(outside), "a file of the user's, elsewhere");
            EXPECT_EQ(OutFiles(), (std::vector<std::string>{"t (2).mp3", "t.mp3.part"}));
            EXPECT_EQ(ReadAll(out_ + "/t (2).mp3"), kA);
        }
    }
}

TEST_F(GetDownloadCases, AFullDiskIsReportedWithTheBytesOnDisk) {
    // The file-size limit stands in for a full disk: a write past it fails
    // half-way, as on a disk that fills up.
    const std::string big = Media(3 << 20, 'a');
    media_.Script({Whole(big)});
    CliChild child = velmo::test::StartCliBinary(
        VELMO_CLI, {"get", "--site", "3", "-o", out_, YaotingPage()}, MediaHostTo(media_.server()), [] {
            signal(SIGXFSZ, SIG_IGN);
            // 1572864 bytes is half of the 3 MiB body. Ignoring SIGXFSZ makes a write past the
            // limit return an error instead of killing the process.
            rlimit limit{1572864, 1572864};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    CliResult r = velmo::test::WaitCliBinary(child);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(ReadAll(out_ + "/t.mp3.part"), big.substr(0, 1572864));
    // The message gives exactly the number of bytes on disk.
    EXPECT_NE(r.err.find("the 1572864 bytes saved so far"), std::string::npos) << r.err;
}

TEST_F(GetDownloadCases, AnEndSignalKeepsEveryByteThatArrived) {
    // More than the write buffer and less than the file: part of what
    // arrived is on disk, the rest only in memory when the signal comes.
    const std::string body = Media(3 << 20, 'a');
    // sent is 1048576 + 307200 = 1355776 bytes; after it the reply goes silent with the line held
    // open, so the download is still under way when the signal comes.
    const size_t sent = (1 << 20) + (300 << 10);
    const std::string part = out_ + "/t.mp3.part";
    // The exit status is 128 plus the signal number: 130 for SIGINT (2) and 143 for SIGTERM (15).
    for (auto [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        fs::remove_all(out_);
        fs::create_directory(out_);
        media_.Script({[&](const RecordedRequest&) {
            return Reply()
                .Send("HTTP/1.1 200 OK\r\nETag: \"v\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                      body.substr(0, sent))
                .Repeat("", -1, 100);  // then silence, the line held open
        }});
        CliChild child = velmo::test::StartCliBinary(VELMO_CLI, {"get", "--site", "3", "-o", out_, YaotingPage()},
                                                     MediaHostTo(media_.server()));
        // The first buffer on disk shows the body is flowing; the rest of
        // what was sent follows it on loopback at once.
        for (int i = 0; i < 400 && (!fs::exists(part) || fs::file_size(part) == 0); ++i) usleep(50'000);
        usleep(500'000);
        kill(child.pid, sig);
        CliResult r = velmo::test::WaitCliBinary(child);
        EXPECT_EQ(r.status, status) << r.err;
        // After the signal, every byte sent is on disk, including those that were only in memory.
        EXPECT_EQ(ReadAll(part), body.substr(0, sent));
        EXPECT_NE(r.err.find(std::to_string(sent) + " bytes saved so far"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--continue"), std::string::npos) << r.err;

        // An honest server with the same ETag answers the resume with a 206 from the byte where
        // the part ends.
        media_.Script({Honest(body, "\"v\"")});
        r = GetT({"--continue"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\"resumed\":true"), std::string::npos) << r.out;
        EXPECT_EQ(ReadAll(out_ + "/t.mp3"), body);
        EXPECT_EQ(media_.Requests(), (std::vector<Asked>{{"bytes=" + std::to_string(sent) + "-", "\"v\""}}));
    }
}

TEST(JsonCheckTest, TellsJsonFromNearMisses) {
    for (const char* good : {R"({"a":[1,-2.5e3,true,null],"b":"\u001b\\ é"})", "[]", R"({"x":{}})"})
        EXPECT_TRUE(JsonCheck::Valid(good)) << good;
    // The near misses are a byte FF, a raw escape character, a \x escape, an unclosed object, an
    // extra brace, the encoded surrogate ED A0 80, an unquoted key and a trailing comma.
    for (const char* bad : {"{\"a\":\"\xff\"}", "{\"a\":\"\x1b\"}", "{\"a\":\"\\x1b\"}", "{\"a\":1", "{\"a\":1}}",
                            "{\"a\":\"\xed\xa0\x80\"}", "{a:1}", "[1,]"})
        EXPECT_FALSE(JsonCheck::Valid(bad)) << bad;
}

// The escape character, the bell and the single byte 9B from the page reach standard error as
// visible \x escapes and never as raw bytes; the first line of standard output is still valid
// JSON. The page literal is split after \x9b so that "2J" is not read as more hex digits.
TEST_F(GetCli, ServerAndPageTextReachesTheTerminalEscaped) {
    // A page whose address carries a terminal title sequence and a bell.
    Serve(hosts::YaotouSite, "/play/t.html",
          "<title>x|</title>var s_bstr='ftp://h/';var righturl=\"a\x1b]0;owned\x07\x9b" "2J.mp3\"");
    CliResult r = Get(4, Http(hosts::YaotouSite) + "/play/t.html");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("ftp://h/a\\x1b]0;owned\\x07"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << r.err;
    EXPECT_TRUE(JsonCheck::Valid(Lines(r.out).at(0))) << r.out;
}

// Runs velmo-cli with a terminal as its standard output and error, and
// returns what the terminal was sent.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int terminal = -1;
    // forkpty gives the child a new terminal as its standard streams; the parent reads what the
    // child writes through its own end.
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // putenv keeps the pointer it is given, so the strings must live until execv; env outlives
        // the call.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(VELMO_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMO_CLI, argv.data());
        // _exit, not exit, so the forked copy does not run the test process's exit handlers or
        // flush its stdio buffers if execv fails.
        _exit(127);
    }
    std::string shown;
    char buf[4096];
    // Reads until read returns 0, or -1, which Linux gives on the terminal's side once the child
    // has closed its end.
    for (ssize_t n; (n = read(terminal, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
    close(terminal);
    waitpid(pid, nullptr, 0);
    return shown;
}

TEST_F(GetCli, OnATerminalThePageTextOnStandardOutputIsEscapedToo) {
    Serve(hosts::YaotouSite, "/play/t.html",
          "<title>x\x1b[2J|</title>var s_bstr='http://h/';var righturl=\"a\x1b]0;owned\x07.mp3\"");
    const std::string page = Http(hosts::YaotouSite) + "/play/t.html";
    const std::string shown = RunOnTerminal({"parse", "--site", "4", page}, {});
    // On a terminal, the control bytes in the page text are written as visible \x escapes.
    EXPECT_NE(shown.find("http://h/a\\x1b]0;owned\\x07.mp3"), std::string::npos) << shown;
    EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << shown;
    // Into a pipe the same output is data, byte for byte.
    CliResult piped = Run({"parse", "--site", "4", page});
    // Into a pipe, the same bytes come out raw.
    EXPECT_NE(piped.out.find("http://h/a\x1b]0;owned\x07.mp3"), std::string::npos) << piped.out;
}

TEST_F(GetCli, EveryBatchLineIsJsonWhateverItsBytes) {
    // A folder whose name is no UTF-8: its bytes come back in path_hex.
    const std::string folder = out_ + "/\xff\xfe";
    // The folder's name is FF FE, which is not UTF-8.
    fs::create_directory(folder);
    ServeYaoting("t", "d/t.mp3");
    const std::string batch = downloads_ + "/batch.txt";
    std::ofstream(batch) << "\xff\t" << YaotingPage() << "\n"        // 1: no site number
                         << "3\t" << YaotingPage() << "\n"           // 2: saved
                         << "3\thttp://\xff\xfe\x80/\xc3\n"          // 3: an input that is no UTF-8
                         << "99\t" << YaotingPage() << "\n"          // 4-6: sites out of range
                         << "-1\t" << YaotingPage() << "\n"
                         << "20\t" << YaotingPage() << "\n"
                         << "3\x1b\xc0\t" << YaotingPage() << "\n";  // 7
    for (bool get : {true, false}) {
        SCOPED_TRACE(get ? "get" : "parse");
        CliResult r = get ? Run({"get", "--batch", batch, "-o", folder}) : Run({"parse", "--batch", batch});
        EXPECT_EQ(r.status, 1) << r.err;
        std::vector<std::string> lines = Lines(r.out);
        // Seven batch lines give seven output lines, good or bad.
        ASSERT_EQ(lines.size(), 7u) << r.out;
        for (const std::string& line : lines) EXPECT_TRUE(JsonCheck::Valid(line)) << line;
        // The bad site field FF is shown as \xff, and its backslash is escaped again for JSON.
        EXPECT_NE(lines[0].find("got '\\\\xff'"), std::string::npos) << lines[0];
        for (int i : {3, 4, 5}) {
            EXPECT_NE(lines[i].find("\"status\":2}"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("0 to 19"), std::string::npos) << lines[i];
        }
        EXPECT_NE(lines[6].find("\"status\":2}"), std::string::npos) << lines[6];
        // parse writes no files, so the path checks apply only to get.
        if (!get) continue;
        EXPECT_NE(lines[1].find("\"path_hex\":\"" + HexOf(folder + "/t.mp3") + "\""), std::string::npos) << lines[1];
        EXPECT_TRUE(fs::is_regular_file(folder + "/t.mp3"));
    }
}

TEST_F(GetCli, FailuresLeaveNothingUnderTheFinalName) {
    // A redirect to a file: address and a 404 are the two failures tried.
    velmo::test::RawHttpServer server([](const RecordedRequest& req) {
        if (req.target == "/d/missing.mp3") return velmo::test::Respond(404, {}, "not here");
        return velmo::test::Respond(302, {"Location: file:///etc/passwd"}, "");
    });
    const auto env = MediaHostTo(server);
    for (const char* path : {"d/redirect.mp3", "d/missing.mp3"}) {
        ServeYaoting("song", path);
        CliResult r = Get(3, YaotingPage(), {}, env);
        EXPECT_EQ(r.status, 5) << path;
        EXPECT_FALSE(r.err.empty());
        EXPECT_NE(r.out.find("\"status\":5"), std::string::npos) << r.out;
        // Neither failure leaves a file, not even a .part.
        EXPECT_TRUE(OutFiles().empty()) << path << ": " << OutFiles().front();
    }
}

TEST_F(GetCli, NothingToSaveExitsWithFour) {
    // Site 3 without its marker: 编辑框2 is emptied after "解析出错！！！".
    Serve(hosts::YaotingSite, "/play/t.html", "<html></html>");
    // With no marker the parsed address is empty, which leaves nothing to save: exit 4.
    CliResult r = Get(3, YaotingPage());
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"status\":4"), std::string::npos) << r.out;
    // Site 4 builds its address from a prefix in the page: here not http.
    Serve(hosts::YaotouSite, "/play/t.html",
          "<title>x|</title>var s_bstr='ftp://h/';var righturl=\"a.mp3\"");
    r = Get(4, Http(hosts::YaotouSite) + "/play/t.html");
    EXPECT_EQ(r.status, 4);
    // The ftp address is shown in the error, and nothing is downloaded.
    EXPECT_NE(r.err.find("ftp://h/a.mp3"), std::string::npos) << r.err;
    EXPECT_TRUE(OutFiles().empty());
}

TEST(GetCliUsage, UsageErrorsExitWithTwo) {
    // Each argument list is a usage error: a missing site or input, row 0, an unknown option, a
    // batch file that does not exist, --batch combined with a site or an input, a site outside 0
    // to 19, and a size of 0 or with an unknown suffix.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"get", "http://x/"},                                   // no --site
             {"get", "--site", "1"},                                 // no input
             {"get", "--site", "8", "--row", "0", "http://x/"},      // rows count from 1
             {"get", "--site", "1", "--bogus", "http://x/"},
             {"get", "--batch", "/nonexistent/batch.txt"},
             {"get", "--batch", "-", "--site", "1"},
             {"parse", "--batch", "-", "http://x/"},
             {"get", "--site", "99", "http://x/"},                   // sites are 0-19
             {"get", "--site", "20", "http://x/"},
             {"parse", "--site", "-1", "http://x/"},
             {"parse", "--site", "20", "http://x/"},
             {"get", "--site", "1", "--max-size", "0", "http://x/"},  // sizes count from 1 byte
             {"get", "--site", "1", "--max-size", "12X", "http://x/"}}) {
        // args[1] and the last argument are enough to tell the cases apart in a failure.
        EXPECT_EQ(velmo::test::RunCliBinary(VELMO_CLI, args).status, 2) << args[1] << " " << args.back();
    }
}

// Comment lines, blank lines and CRLF endings give no output; every other line gives one JSON
// object with its line number in the file. A failing line does not stop the batch, but it makes
// the exit status 1.
TEST_F(GetCli, BatchesPrintOneObjectPerLineAndGoOnAfterAFailure) {
    const std::string batch = downloads_ + "/batch.txt";
    std::ofstream(batch) << "# demo inputs\n"
                         << "0\t" << demo::Samples()[0].input << "\n"
                         << "\n"
                         << "no tab here\n"
                         << "   # an indented comment\r\n"
                         << "x\ty\n"
                         << "10\t" << demo::Samples()[10].input << "\r\n";
    CliResult r = Run({"get", "--batch", batch, "-o", out_});
    EXPECT_EQ(r.status, 1) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 4u) << r.out;
    // rfind with position 0 checks that the line starts with the given text.
    EXPECT_EQ(got[0].rfind("{\"line\":2,\"path\":\"" + out_ + "/夜店舞曲 慢摇串烧.m4a\",\"bytes\":", 0), 0u) << got[0];
    // A line without a tab is an input alone, whose site is told from it.
    EXPECT_EQ(got[1], "{\"line\":4,\"error\":\"cannot tell the site of no tab here; name it with --site N "
                      "(velmo-cli sites list)\",\"status\":2}");
    EXPECT_EQ(got[2].rfind("{\"line\":6,\"error\":", 0), 0u) << got[2];
    EXPECT_EQ(got[3].rfind("{\"line\":7,\"path\":\"" + out_ + "/3xhq8fz.mp4\"", 0), 0u) << got[3];
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"3xhq8fz.mp4", "夜店舞曲 慢摇串烧.m4a"}));

    // Only good lines: exit status 0. parse --batch gives the parse's fields.
    std::ofstream(batch) << "0\t" << demo::Samples()[0].input << "\n7\t317885\n";
    r = Run({"parse", "--batch", batch});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"line\":1,\"编辑框2\": \"" + demo::Samples()[0].expected + "\",", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n{\"line\":2,\"编辑框2\": \"" + demo::Samples()[7].expected + "\","), std::string::npos)
        << r.out;
    // Exactly two lines, one for each line of the batch.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);

    // A closed update gate fails each line with the status a single run has.
    Sites().SetVersions("15", "15");
    // With the update gate closed, each line fails with status 3, the status a single run would
    // exit with, and the batch exits 1.
    r = Run({"parse", "--batch", batch});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("{\"line\":2,\"error\":\"the update gate ended the program\",\"status\":3}"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace velmo::testing
