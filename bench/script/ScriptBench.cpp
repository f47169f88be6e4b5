// Costs of the pattern and script engines on the inputs the program gives
// them: the charset probe, a list page, a hostile pattern (how long until the
// limits end it), a quadratic search (how long until the budget ends it), a
// fresh engine, and RunJiami.
#include <benchmark/benchmark.h>

#include <string>

#include "base/CodePage.h"
#include "script/JiamiEncoder.h"
#include "script/RegexObject.h"
#include "script/ScriptObject.h"

namespace velmo {
namespace {

std::string ListPage(int tiles) {
    std::string page = "<html><head><meta charset=\"gbk\"><title>" + Gbk("视频列表").str() + "</title></head><ul>\n";
    for (int i = 0; i < tiles; ++i)
        page += "<li><a class=\"tile\" data-id=\"" + std::to_string(6100 + i) +
                "\" data-video=\"aHR0cDovL2V4YW1wbGUvdmlkZW8vMTIzNDU2Nzg5MC5tcDQ=\">\n  <img src=\"c.jpg\"><p>" +
                Gbk("一段中文标题，讲的是一首歌").str() + "</p></a></li>\n";
    return page + "</ul></html>";
}

void BM_RegexCharsetProbe(benchmark::State& state) {
    const Text head = Text(ListPage(10).substr(0, 1024));
    for (auto _ : state) {
        RegexObject re;
        re.RegexCreate("<meta.+?charset=[^\\w]?([-\\w]+)", head);
        benchmark::DoNotOptimize(re.SubMatchText(1, 1));
    }
}
BENCHMARK(BM_RegexCharsetProbe);

void BM_RegexListPage(benchmark::State& state) {
    const Text page(ListPage(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        RegexObject re;
        re.RegexCreate("\" data-id=\"(.*?)\" data-video=\"(.*?)\">\n  ", page);
        for (int i = 1; i <= re.MatchCount(); ++i) benchmark::DoNotOptimize(re.SubMatchText(i, 2));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
}
BENCHMARK(BM_RegexListPage)->Arg(40)->Arg(4000);

void BM_RegexCatastrophicUntilLimit(benchmark::State& state) {
    const Text subject(std::string(static_cast<size_t>(state.range(0)), 'a'));
    for (auto _ : state) {
        RegexObject re;
        benchmark::DoNotOptimize(re.RegexCreate("(a+)+(b|c)", subject));
    }
}
BENCHMARK(BM_RegexCatastrophicUntilLimit)->Arg(64)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The list pattern on one hostile line of 100,000 tile openings (1.1 MB),
// and "a*ac" on 100 KB of "a": quadratic searches the run's time budget
// ends from the inside.
void BM_RegexQuadraticUntilBudget(benchmark::State& state) {
    std::string subject;
    const char* pattern = "a*ac";
    if (state.range(0) == 0) {
        subject = "<ul>";
        for (int i = 0; i < 100'000; ++i) subject += "\" data-id=\"";
        subject += "\" data-video=\"x\n  </ul>";
        pattern = "\" data-id=\"(.*?)\" data-video=\"(.*?)\">\n  ";
    } else {
        subject = std::string(100'000, 'a') + "xc";
    }
    const Text text(std::move(subject));
    for (auto _ : state) {
        RegexObject re;
        benchmark::DoNotOptimize(re.RegexCreate(pattern, text));
    }
}
BENCHMARK(BM_RegexQuadraticUntilBudget)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ScriptEngineCreate(benchmark::State& state) {
    for (auto _ : state) {
        ScriptObject s;
        benchmark::DoNotOptimize(s.ScriptHandle());
    }
}
BENCHMARK(BM_ScriptEngineCreate)->Unit(benchmark::kMicrosecond);

void BM_RunJiami(benchmark::State& state) {
    const Text key = "1a2b3c";
    const Text a = JiamiEncode("mp4/2019/03/144459", key);
    for (auto _ : state) benchmark::DoNotOptimize(RunJiami(a, key));
}
BENCHMARK(BM_RunJiami)->Unit(benchmark::kMicrosecond);

void BM_ScriptTimeoutOverhead(benchmark::State& state) {
    // A tight loop of ten million steps: what the interrupt counter and the
    // deadline check cost the interpreter.
    ScriptObject s;
    for (auto _ : state) benchmark::DoNotOptimize(s.Eval("(function(){var n=0;for(var i=0;i<1e7;i++)n+=i;return n})()"));
}
BENCHMARK(BM_ScriptTimeoutOverhead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo

BENCHMARK_MAIN();
