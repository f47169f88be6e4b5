// The URL cache: storing, replacing, the size bound and enumeration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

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

}  // namespace
}  // namespace velmo
