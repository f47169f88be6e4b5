// The downloads' write-then-rename file: a created file shows under its
// final name only after MoveTo, is gone when dropped, and MoveTo keeps or
// replaces a file that has the name as asked, for each way a file is made.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PartFile.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

class PartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velmo-partfile-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/taken.mp4") << "the user's file";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The ways a download makes the file it writes.
    struct Kind {
        const char* name;
        std::function<bool(PartFile&, const std::string& dir, std::string& error)> make;
        bool shows;  // a name in the folder while it is written
    };
    const std::vector<Kind> kinds_ = {
        {"unnamed", [](PartFile& f, const std::string& d, std::string& e) { return f.Create(d, 0644, e); }, false},
        {"named for the final name",
         [](PartFile& f, const std::string& d, std::string& e) { return f.CreateNamedFor(d, "taken.mp4", 0644, e); },
         true},
        {"a .part file",
         [](PartFile& f, const std::string& d, std::string& e) { return f.Open(d + "/new.part", 0644, e); }, true},
    };
    std::string dir_;
};

TEST_F(PartFileTest, MoveToKeepsOrReplacesTheFileThatHasTheName) {
    const std::string big(3 << 20, 'b');  // past the write buffer, with a tail left in it
    for (const Kind& k : kinds_) {
        SCOPED_TRACE(k.name);
        std::string error;
        PartFile f;
        ASSERT_TRUE(k.make(f, dir_, error)) << error;
        ASSERT_TRUE(f.Write(big.substr(0, 1000)) && f.Write(big) && f.Write("end"));
        EXPECT_EQ(f.have(), 1000 + big.size() + 3);
        EXPECT_EQ(Names().size(), k.shows ? 2u : 1u);

        errno = 0;
        EXPECT_FALSE(f.MoveTo(dir_ + "/taken.mp4", PartFile::Existing::Keep));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(Read("taken.mp4"), "the user's file");
        ASSERT_TRUE(f.MoveTo(dir_ + "/kept.mp4", PartFile::Existing::Keep));
        EXPECT_EQ(f.path(), dir_ + "/kept.mp4");
        EXPECT_EQ(Read("kept.mp4"), big.substr(0, 1000) + big + "end");
        // Moved on once more, it takes the taken name whole.
        ASSERT_TRUE(f.MoveTo(dir_ + "/taken.mp4", PartFile::Existing::Replace));
        f.Discard();
        EXPECT_EQ(Names(), std::vector<std::string>{"taken.mp4"});
        EXPECT_EQ(Read("taken.mp4"), big.substr(0, 1000) + big + "end");
        std::ofstream(dir_ + "/taken.mp4", std::ios::trunc) << "the user's file";
    }
}

TEST_F(PartFileTest, ACreatedFileDroppedOrRefusedItsNameLeavesNothing) {
    fs::create_directory(dir_ + "/folder.mp4");  // a name no file can replace
    for (const Kind& k : kinds_) {
        if (std::string(k.name) == "a .part file") continue;  // kept on purpose, for a resume
        SCOPED_TRACE(k.name);
        std::string error;
        {
            PartFile f;
            ASSERT_TRUE(k.make(f, dir_, error)) << error;
            ASSERT_TRUE(f.Write("bytes") && f.Flush());
        }
        EXPECT_EQ(Names(), (std::vector<std::string>{"folder.mp4", "taken.mp4"}));
        PartFile f;
        ASSERT_TRUE(k.make(f, dir_, error)) << error;
        ASSERT_TRUE(f.Write("bytes"));
        EXPECT_FALSE(f.MoveTo(dir_ + "/folder.mp4", PartFile::Existing::Replace));
        f.Discard();
        EXPECT_EQ(Names(), (std::vector<std::string>{"folder.mp4", "taken.mp4"}));
    }
}

TEST_F(PartFileTest, TheNamedTemporaryFileIsHiddenAndNoLongerThanTheFinalName) {
    struct Case {
        std::string name;
        std::string start;  // the temporary name before its six random characters
    } cases[] = {
        {"a", ".-"},  // at least 8 bytes
        {std::string(251, '7') + ".mp4", "." + std::string(247, '7') + "-"},
        {"舞曲一二三.mp4", ".舞曲一-"},  // cut before a character, not inside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        PartFile f;
        ASSERT_TRUE(f.CreateNamedFor(dir_, c.name, 0644, error)) << error;
        std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 2u);
        const std::string temp = names[0] == "taken.mp4" ? names[1] : names[0];
        EXPECT_EQ(temp.substr(0, c.start.size()), c.start);
        EXPECT_EQ(temp.size(), c.start.size() + 6) << temp;
    }
}

}  // namespace
}  // namespace velmo
