// What reading the site files costs: the twenty built-in files parsed and
// checked, and an override folder of five read over them (as the window and
// each velmo-cli command do when they start).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sites/SiteFile.h"
#include "sites/Sites.h"

namespace {

void LoadBuiltInFiles() {
    for (int i = 0; i < velmo::sites::kSiteCount; ++i) {
        velmo::sites::SiteLoad load = velmo::sites::LoadSiteFile(i, velmo::sites::BuiltInFiles()[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(load);
    }
}

void BM_BuiltInFiles(benchmark::State& state) {
    for (auto _ : state) LoadBuiltInFiles();
}
BENCHMARK(BM_BuiltInFiles)->Unit(benchmark::kMicrosecond);

// Five overrides of the kinds users write: a changed marker of a music row
// and of a page rule, a code site's constant, a whole file as "sites show"
// prints it, and a new host list.
class OverrideFolder {
public:
    OverrideFolder() {
        char tmpl[] = "/tmp/velmo-bench-sites-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/00-djyeye.toml") << "[rule]\naddress = ['\"mediaurl\":\"', '\"']\n";
        std::ofstream(dir_ + "/10.toml") << "[rule]\nmarkers = ['<video data-src=\"', '\"']\n";
        std::ofstream(dir_ + "/17-toutiao.toml") << "[rule]\nvideo_id = [\"vid:'\", \"'\"]\n";
        std::ofstream(dir_ + "/09.toml") << velmo::sites::BuiltInFiles()[9].text;
        std::ofstream(dir_ + "/15.toml") << "hosts = ['weibo.com', 'm.weibo.cn']\npage_hosts = ['weibo.com', 'weibo.cn']\n";
    }
    ~OverrideFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Path() const { return dir_; }

private:
    std::string dir_;
};

void BM_BuiltInFilesAndFiveOverrides(benchmark::State& state) {
    const OverrideFolder overrides;
    const std::string& folder = overrides.Path();
    for (auto _ : state) {
        LoadBuiltInFiles();
        const std::vector<std::string> problems = velmo::sites::LoadOverrides(folder);
        if (!problems.empty()) state.SkipWithError(problems.front().c_str());
        benchmark::DoNotOptimize(problems);
    }
}
BENCHMARK(BM_BuiltInFilesAndFiveOverrides)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
