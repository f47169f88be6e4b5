// The URL cache: storing, replacing, the size bound and enumeration.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "NetFixture.h"
#include "platform/UrlCache.h"

namespace velmo {
namespace {

std::vector<UrlCacheEntry> All() {
    std::vector<UrlCacheEntry> out;
    UrlCacheFind find;
    UrlCacheEntry e;
    for (bool more = find.First(e); more; more = find.Next(e)) out.push_back(e);
    return out;
}

class UrlCache : public ::testing::Test {
protected:
    void SetUp() override {
        UrlCacheClear();
        oldLimit_ = UrlCacheLimit();
    }
    void TearDown() override {
        SetUrlCacheLimit(oldLimit_);
        UrlCacheClear();
    }
    uint64_t oldLimit_ = 0;
};

TEST_F(UrlCache, StoresReplacesAndEnumerates) {
    std::string a = UrlCacheStore("http://h/a.flv", "AAA");
    std::string b = UrlCacheStore("http://h/dir/b.mp4?x=/../../y", "BB");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Local files stay inside the private folder whatever the address says.
    EXPECT_EQ(std::filesystem::path(b).parent_path(), std::filesystem::path(UrlCacheDirectory()));
    struct stat st {};
    ASSERT_EQ(::stat(UrlCacheDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    UrlCacheStore("http://h/a.flv", "newer");  // replaces the first entry
    auto all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].SourceUrl.str(), "http://h/dir/b.mp4?x=/../../y");
    EXPECT_EQ(all[1].SourceUrl.str(), "http://h/a.flv");
    EXPECT_EQ(test::ReadWholeFile(all[1].LocalFile), "newer");
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(UrlCacheBytes(), 7u);
}

TEST_F(UrlCache, StaysWithinItsLimit) {
    SetUrlCacheLimit(10);
    UrlCacheStore("http://h/1", "1234");
    UrlCacheStore("http://h/2", "5678");
    UrlCacheStore("http://h/3", "9abc");  // evicts the oldest
    EXPECT_TRUE(UrlCacheStore("http://h/big", std::string(11, 'x')).empty());
    auto all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].SourceUrl.str(), "http://h/2");
    EXPECT_EQ(all[1].SourceUrl.str(), "http://h/3");
    EXPECT_LE(UrlCacheBytes(), 10u);
}

TEST_F(UrlCache, EnumerationSkipsEntriesRemovedMeanwhile) {
    UrlCacheStore("http://h/1", "1");
    UrlCacheStore("http://h/2", "2");
    UrlCacheFind find;
    UrlCacheEntry e;
    ASSERT_TRUE(find.First(e));
    EXPECT_EQ(e.SourceUrl.str(), "http://h/1");
    UrlCacheClear();
    EXPECT_FALSE(find.Next(e));
    EXPECT_FALSE(UrlCacheFind().First(e));
}

// A pid that belonged to a process which has ended: a child that exits at once.
pid_t DeadPid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(UrlCache, FoldersOfProcessesThatAreGoneAreRemoved) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/velmo-cache-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string parent = tmpl;
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getpid());
    auto folder = [&](const std::string& name) {
        fs::create_directory(parent + "/" + name);
        std::ofstream(parent + "/" + name + "/1_page.html") << "cached";
        return parent + "/" + name;
    };
    const std::string gone = folder("urlcache-" + dead + "-a1B2c3");
    const std::string mine = folder("urlcache-" + live + "-d4E5f6");
    const std::string oldForm = folder("urlcache-G7h8I9");   // no owner in the name: left alone
    const std::string other = folder("thumbnails-" + dead);  // not ours
    // A link named like a dead process's folder, pointing out of the parent:
    // neither the link's target nor what it holds may go.
    const std::string outside = std::string(tmpl) + "-outside";
    fs::create_directory(outside);
    std::ofstream(outside + "/keep.txt") << "keep";
    const std::string link = parent + "/urlcache-" + dead + "-j0K1l2";
    fs::create_directory_symlink(outside, link);
    // A dead process's folder holding a link out: the link goes, its target stays.
    fs::create_symlink(outside + "/keep.txt", gone + "/escape");

    EXPECT_EQ(RemoveAbandonedUrlCaches(parent), 1u);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(mine + "/1_page.html"));
    EXPECT_TRUE(fs::exists(oldForm));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadWholeFile(outside + "/keep.txt"), "keep");

    // A parent others may write to, or one that is itself a link, is not swept.
    const std::string again = folder("urlcache-" + dead + "-m3N4o5");
    ::chmod(parent.c_str(), 0777);
    EXPECT_EQ(RemoveAbandonedUrlCaches(parent), 0u);
    ::chmod(parent.c_str(), 0700);
    const std::string parentLink = outside + "/parent-link";
    fs::create_directory_symlink(parent, parentLink);
    EXPECT_EQ(RemoveAbandonedUrlCaches(parentLink), 0u);
    EXPECT_TRUE(fs::exists(again));
    EXPECT_EQ(RemoveAbandonedUrlCaches(parent), 1u);

    // This process's own folder carries its pid, so later processes leave it be.
    EXPECT_NE(fs::path(UrlCacheDirectory()).filename().string().find("urlcache-" + live + "-"), std::string::npos);
    fs::remove_all(parent);
    fs::remove_all(outside);
}

}  // namespace
}  // namespace velmo
