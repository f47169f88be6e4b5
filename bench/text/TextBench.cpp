// Speed of the GBK-aware searches and of Base64Decode, each beside its
// baseline in the same run: string_view::find for the searches (ASCII page and
// GBK-dense page, 10 MB each, marker at the very end), a plain RFC 4648
// decoding loop for Base64Decode (10 MB payload, counting pump hook installed).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

#include "base/Pump.h"
#include "text/Codecs.h"
#include "text/TextOps.h"

namespace {

using namespace velmo;

// 10 << 20 is 10,485,760 bytes. Each page generator appends whole rows until it reaches at least
// this size, so a page ends up slightly larger, and then the end marker is added.
constexpr size_t kPageSize = 10 << 20;
// Neither generated body can contain this marker. The ASCII rows use only li and a tags. The GBK
// page's bytes are all at least 0x40, which rules out '<' (0x3C). So the first match is always the
// copy appended at the very end, and every search must cover the whole page.
const std::string kLeft = "<span id=\"end\">";
const std::string kRight = "</span>";

// An HTML-like page of ASCII tags, links and text.
const std::string& AsciiPage() {
    // The page is built once per process, on first use, and shared by all benchmarks. The fixed
    // seed 1 makes it identical on every run.
    static const std::string page = [] {
        std::mt19937 rng(1);
        std::string p;
        p.reserve(kPageSize + 64);
        while (p.size() < kPageSize) {
            // The loop stops once the size reaches kPageSize, so the page overshoots by less than
            // one row.
            p += "<li class=\"item\"><a href=\"/video/" + std::to_string(rng() % 1000000) +
                 ".html\" title=\"clip\">Some title text " + std::to_string(rng() % 1000) + "</a></li>\n";
        }
        p += kLeft + "http://media.example/end.mp4" + kRight;
        return p;
    }();
    return page;
}

// A page that is nearly all double-byte characters: paragraphs of 200
// characters, mostly GB2312 (both bytes 0xA1..0xFE) with one in eight from
// the GBK extension whose trail bytes fall in the ASCII range 0x40..0x7E.
const std::string& GbkPage() {
    // Seed 2 keeps this page fixed across runs. Each paragraph is 3 + 400 + 5 = 408 bytes.
    static const std::string page = [] {
        std::mt19937 rng(2);
        std::string p;
        p.reserve(kPageSize + 64);
        while (p.size() < kPageSize) {
            p += "<p>";
            for (int i = 0; i < 200; ++i) {
                if (rng() % 8 == 0) {
                    // The lead byte is 0x81 + 0..0x1F, giving 0x81..0xA0, which lies below the
                    // GB2312 lead range. The trail byte is 0x40 + 0..0x3E, giving 0x40..0x7E.
                    p += static_cast<char>(0x81 + rng() % 0x20);
                    p += static_cast<char>(0x40 + rng() % 0x3F);
                } else {
                    // The lead byte is 0xB0 + 0..0x47, giving 0xB0..0xF7. The trail byte is 0xA1 +
                    // 0..0x5D, giving 0xA1..0xFE.
                    p += static_cast<char>(0xB0 + rng() % 0x48);
                    p += static_cast<char>(0xA1 + rng() % 0x5E);
                }
            }
            p += "</p>\n";
        }
        p += kLeft + "http://media.example/end.mp4" + kRight;
        return p;
    }();
    return page;
}

// Argument 0 selects the ASCII page; any other value selects the GBK page.
const std::string& PageFor(int which) { return which == 0 ? AsciiPage() : GbkPage(); }

void SetLabel(benchmark::State& state, const std::string& page) {
    state.SetLabel(state.range(0) == 0 ? "ascii" : "gbk");
    // Throughput is counted as iterations times the full page size. That count is honest only
    // because the marker sits at the end.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_FindText(benchmark::State& state) {
    // The 10 MB Text is built before the timed loop, so only the search itself is measured.
    const Text page(PageFor(static_cast<int>(state.range(0))));
    const Text marker(kLeft);
    for (auto _ : state) benchmark::DoNotOptimize(FindText(page, marker));
    SetLabel(state, page.str());
}

void BM_StringViewFind(benchmark::State& state) {
    const std::string& page = PageFor(static_cast<int>(state.range(0)));
    const std::string_view view(page);
    for (auto _ : state) benchmark::DoNotOptimize(view.find(kLeft));
    SetLabel(state, page);
}

void BM_TextBetween(benchmark::State& state) {
    const Text page(PageFor(static_cast<int>(state.range(0))));
    const Text left(kLeft), right(kRight);
    for (auto _ : state) benchmark::DoNotOptimize(TextBetween(page, left, right));
    SetLabel(state, page.str());
}

void BM_StringViewBetween(benchmark::State& state) {
    const std::string& page = PageFor(static_cast<int>(state.range(0)));
    const std::string_view view(page);
    for (auto _ : state) {
        std::string result;
        size_t p = view.find(kLeft);
        if (p != std::string_view::npos) {
            p += kLeft.size();
            size_t q = view.find(kRight, p);
            if (q != std::string_view::npos) result = std::string(view.substr(p, q - p));
        }
        benchmark::DoNotOptimize(result);
    }
    SetLabel(state, page);
}

// The search for a double-byte word, whose bytes also occur misaligned
// (a trail byte and the next lead byte) all over the GBK page.
void BM_FindTextGbkWord(benchmark::State& state) {
    // The shared page is copied here so that the appended word does not change the page other
    // benchmarks search.
    std::string page = GbkPage();
    page += "\xD6\xD0\xCE\xC4";  // 中文 at the very end
    const Text text(page), word("\xD6\xD0\xCE\xC4");
    for (auto _ : state) benchmark::DoNotOptimize(FindText(text, word));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_StringViewFindGbkWord(benchmark::State& state) {
    std::string page = GbkPage();
    page += "\xD6\xD0\xCE\xC4";
    const std::string_view view(page);
    // string_view::find ignores character boundaries, so it may stop at a misaligned occurrence
    // earlier in the page rather than at the word at the end.
    for (auto _ : state) benchmark::DoNotOptimize(view.find("\xD6\xD0\xCE\xC4"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

// Each 24-bit random value becomes four alphabet characters, with no padding or whitespace.
// 10,485,760 is divisible by 4, so the payload decodes to exactly 7,864,320 bytes.
const std::string& Base64Payload() {
    static const std::string payload = [] {
        static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::mt19937 rng(3);
        std::string out;
        out.reserve(kPageSize);
        while (out.size() < kPageSize) {
            const uint32_t v = rng() & 0xFFFFFF;
            // Example: v = 0x41 splits into the indices 0, 0, 1, 1, which gives "AABB".
            out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
        }
        return out;
    }();
    return payload;
}

void BM_Base64Decode(benchmark::State& state) {
    const Text payload(Base64Payload());
    long pumps = 0;
    // SetPumpHook returns the previous hook. The counting hook captures the local pumps by
    // reference, so the old hook must be restored before this function returns.
    PumpHook old = SetPumpHook([&pumps] { ++pumps; });
    for (auto _ : state) benchmark::DoNotOptimize(Base64Decode(payload));
    SetPumpHook(std::move(old));
    state.counters["pumps_per_run"] = static_cast<double>(pumps) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * payload.size());
}

// A plain RFC 4648 decoder: table lookups, four characters to three bytes.
std::string PlainBase64Decode(std::string_view in) {
    // Bytes outside the alphabet map to -1 and are skipped, so '=' padding and whitespace
    // contribute nothing.
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = static_cast<int8_t>(i);
        return t;
    }();
    std::string out;
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        const int v = table[c];
        if (v < 0) continue;
        // Each character shifts six bits into acc, and a byte is emitted whenever eight or more
        // bits are pending. Example: "TWFu" gives 19, 22, 5, 46, which emits 77 ('M') at 12 bits,
        // 97 ('a') at 10 bits and 110 ('n') at 8 bits. Fewer than 8 leftover bits are dropped.
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void BM_PlainBase64Decode(benchmark::State& state) {
    const std::string& payload = Base64Payload();
    for (auto _ : state) benchmark::DoNotOptimize(PlainBase64Decode(payload));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}

// Argument 0 runs the ASCII page and argument 1 the GBK page. Each operation is registered next to
// its string_view baseline.
BENCHMARK(BM_FindText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringViewFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBetween)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringViewBetween)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTextGbkWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringViewFindGbkWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBase64Decode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
