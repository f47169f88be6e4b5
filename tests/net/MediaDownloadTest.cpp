// The streamed media download on its own: names taken from an address or a
// content type, and the cases of a download the command-line tests do not
// reach: a part that is already whole, an extension only the response
// knows, and a part another run is writing.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "NetFixture.h"
#include "net/MediaDownload.h"

namespace velmo {
namespace {

using test::RecordedRequest;
using test::Respond;

// AddressFileName takes the last path segment without its query or fragment, and percent-decodes
// it only when the result is valid UTF-8. FileExtension gives the lower-cased tail after the dot.
// It gives none for a leading dot, a tail as long as "toolongext", or a tail holding a dash.
TEST(MediaNames, FromTheAddress) {
    struct Case {
        const char* address;
        const char* name;
        const char* extension;
    } cases[] = {
        {"http://h/a/b/song.MP3?x=1#y", "song.MP3", ".mp3"},
        {"http://h/%E8%88%9E%E6%9B%B2.m4a", "舞曲.m4a", ".m4a"},
        {"http://h/%FF%FE.mp4", "%FF%FE.mp4", ".mp4"},  // escapes that are no UTF-8 stay
        {"http://h/dir/", "", ""},
        {"http://h", "", ""},
        {"http://h/v.toolongext", "v.toolongext", ""},
        {"http://h/a.b-c", "a.b-c", ""},
        {"http://h/.mp4", ".mp4", ""},  // a leading dot is no extension
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressFileName(Text(c.address)), c.name) << c.address;
        EXPECT_EQ(FileExtension(AddressFileName(Text(c.address))), c.extension) << c.address;
    }
    EXPECT_EQ(ExtensionForContentType("video/MP4; codecs=x"), ".mp4");
    EXPECT_EQ(ExtensionForContentType("audio/mpeg"), ".mp3");
    EXPECT_EQ(ExtensionForContentType("text/html"), "");
    // Leading blanks and dots and trailing blanks are trimmed, and the invalid byte becomes '_'.
    // The byte limit cuts only at a character boundary: each of 一二三 takes 3 bytes in UTF-8, so a
    // limit of 7 keeps two characters.
    EXPECT_EQ(SafeFileName("  . .名字 \x80 end  ", 200), "名字 _ end");
    EXPECT_EQ(SafeFileName("一二三", 7), "一二");  // cut between characters
}

// Each test downloads into its own fresh temporary folder, which is removed after the server is
// stopped.
class MediaDownloadTest : public test::NetTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velmo-media-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        NetTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    MediaDownloadResult Download(const std::string& address, bool resume = false) {
        MediaDownloadRequest r;
        r.address = Text(address);
        r.folder = dir_;
        r.resume = resume;
        return DownloadMedia(r);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_;
};

// A resume asks for bytes from the part's length onward. A 416 whose Content-Range total equals
// that length counts as a complete part, so the part is renamed to its final name and the error
// page is not written.
TEST_F(MediaDownloadTest, APartThatIsAlreadyWholeIsPutInPlace) {
    std::ofstream(dir_ + "/a.mp3.part") << "0123456789";
    Serve([](const RecordedRequest& req) {
        EXPECT_EQ(req.Header("Range"), "bytes=10-");
        return Respond(416, {"Content-Range: bytes */10"}, "<html>past the end</html>");
    });
    MediaDownloadResult r = Download("http://h/a.mp3", true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.resumed);
    EXPECT_EQ(r.bytes, 10u);
    EXPECT_EQ(Files(), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(test::ReadWholeFile(dir_ + "/a.mp3"), "0123456789");
}

// The address ends in "watch" with no extension, so the Content-Type video/mp4 supplies .mp4.
TEST_F(MediaDownloadTest, TheResponseNamesTheExtensionTheAddressLacks) {
    ServeOk("media", {"Content-Type: video/mp4"});
    MediaDownloadResult r = Download("http://h/watch?v=1");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, dir_ + "/watch.mp4");
    EXPECT_EQ(Files(), std::vector<std::string>{"watch.mp4"});
}

// The test holds an exclusive flock on the part file. The download then neither resumes nor
// touches that file, and writes to a new name with " (2)" before the extension.
TEST_F(MediaDownloadTest, APartAnotherRunHoldsIsLeftToIt) {
    const std::string busy = dir_ + "/a.mp3.part";
    int fd = open(busy.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "xx", 2), 2);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    ServeOk("whole");
    MediaDownloadResult r = Download("http://h/a.mp3", true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, dir_ + "/a (2).mp3");
    EXPECT_FALSE(r.resumed);
    EXPECT_EQ(test::ReadWholeFile(busy), "xx");
    // Closing the descriptor releases the lock only after the checks are done.
    close(fd);
}

}  // namespace
}  // namespace velmo
