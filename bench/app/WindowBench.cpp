// How long building the main window takes, what the form operations a
// parse run leans on cost (each text crosses GBK -> UTF-8 -> Qt and back),
// and what the window's transfer host adds to a fast page fetch.
#include <QApplication>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "base/CodePage.h"
#include "net/Clients.h"
#include "platform/Controls.h"
#include "platform/MemoryForm.h"
#include "platform/DefaultPicture.h"
#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::app {
namespace {

void BM_BuildWindow(benchmark::State& state) {
    RecordingDesktop desktop;
    for (auto _ : state) {
        MainWindow window(desktop, nullptr);
        benchmark::DoNotOptimize(window.ComboIndex());
    }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

// Writing and reading back a result address of the given length.
void BM_ResultRoundTrip(benchmark::State& state) {
    RecordingDesktop desktop;
    MainWindow window(desktop, nullptr);
    const Text address = Gbk("http://mp3.example.cn/舞曲/") + Text(std::string(static_cast<size_t>(state.range(0)), 'a'));
    for (auto _ : state) {
        window.SetText(controls::Result, address);
        benchmark::DoNotOptimize(window.GetText(controls::Result));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * address.size() * 2);
}
BENCHMARK(BM_ResultRoundTrip)->Arg(64)->Arg(4096)->Arg(65536);

// Filling the video list the way the 美拍 rule does: n rows of three cells.
void BM_FillList(benchmark::State& state) {
    RecordingDesktop desktop;
    MainWindow window(desktop, nullptr);
    const Text cell = Gbk("视频标题 0123456789");
    for (auto _ : state) {
        window.ListClear();
        for (int i = 0; i < state.range(0); ++i) {
            const int row = window.ListAppendItem();
            for (int c = 0; c < 3; ++c) window.ListSetCell(row, c, cell);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillList)->Arg(20)->Arg(200);

void BM_SetDefaultPicture(benchmark::State& state) {
    RecordingDesktop desktop;
    MainWindow window(desktop, nullptr);
    for (auto _ : state) window.SetPicture(DefaultPicture());
}
BENCHMARK(BM_SetDefaultPicture)->Unit(benchmark::kMicrosecond);

// A 16 KiB page from loopback through the inet client: on the calling
// thread (range 0: no window, so no host) or through the window's host
// (range 1: a worker thread and a local event loop per fetch).
void BM_FastPageFetch(benchmark::State& state) {
    test::RawHttpServer server([](const test::RecordedRequest&) {
        return test::Respond(200, {}, std::string(16 << 10, 'p'));
    });
    test::ScopedEnv env("VELMO_CONNECT_TO", server.ConnectToAll());
    RecordingDesktop desktop;
    std::unique_ptr<MainWindow> window;
    if (state.range(0)) {
        window = std::make_unique<MainWindow>(desktop, nullptr);
        window->show();
    }
    for (auto _ : state) benchmark::DoNotOptimize(HttpInetFetch("http://page.example.com/"));
}
BENCHMARK(BM_FastPageFetch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::app

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
