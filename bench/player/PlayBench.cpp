// What the play steps of one parse cost in the window: seventeen PlayResult
// calls, each reading 编辑框2 from the real widget and handing it to the
// player's Play (no special form, so no request), which opens it in the
// engine its extension picks. Measured with engines that take the address
// and do nothing else, as the media engines do until control returns to
// the event loop; with no engines at all, as when they cannot be made; and
// with the engines the program is built with, headless.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "app/PlayerSlots.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/MemoryForm.h"
#include "player/core/PlayerObject.h"
#include "player/core/RecordingEngines.h"

namespace velmo::app {
namespace {

// An engine that keeps the address, like the media engines' deferred load.
template <class Recording>
class Keeping : public Recording {
public:
    using Recording::Recording;
    void SetUrl(const Text& address) override { last_ = address; }
    void Move(int, int, int, int) override {}
    int Show(int show) override { return show; }
    void Stop() override {}

private:
    Text last_;
};
using KeepFlash = Keeping<player::RecordingFlashEngine>;
using KeepMedia = Keeping<player::RecordingMediaEngine>;

enum class Engines { Keeping, None, BuiltIn };

void SeventeenPlaySteps(benchmark::State& state, Engines kind, const char* address) {
    if (kind == Engines::BuiltIn) SetPlayerEngineMaker({});
    else SetPlayerEngineMaker([kind] {
        PlayerEngines e;
        if (kind == Engines::Keeping) {
            auto log = std::make_shared<player::EngineLog>();
            auto answers = std::make_shared<player::EngineAnswers>();
            e.flash = std::make_unique<KeepFlash>(log, answers);
            e.media = std::make_unique<KeepMedia>(log, answers);
        }
        return e;
    });
    ConstructPlayerTree();
    RecordingDesktop desktop;
    MainWindow window(desktop, nullptr);
    EmbedPlayer(window);
    window.SetText(controls::Result, Gbk(address));
    for (auto _ : state) {
        for (int step = 0; step < 17; ++step) PlayResult(window);
    }
    state.SetItemsProcessed(state.iterations() * 17);
    DestroyPlayerTree();
    SetPlayerEngineMaker({});
}

void BM_ParsePlaySteps_DjAddress(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::Keeping, "http://mp3.yaoting.com/dance/2017/1088.mp3");
}
BENCHMARK(BM_ParsePlaySteps_DjAddress)->Unit(benchmark::kMicrosecond);

void BM_ParsePlaySteps_VideoAddress(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::Keeping, "http://gslb.miaopai.com/stream/Ab3dEf__.mp4");
}
BENCHMARK(BM_ParsePlaySteps_VideoAddress)->Unit(benchmark::kMicrosecond);

void BM_ParsePlaySteps_ChineseTitleForm(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::Keeping, "http://www.djyule.com/music/舞曲317885.mp3|夜店舞曲 慢摇串烧");
}
BENCHMARK(BM_ParsePlaySteps_ChineseTitleForm)->Unit(benchmark::kMicrosecond);

void BM_ParsePlaySteps_NoEngines(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::None, "http://mp3.yaoting.com/dance/2017/1088.mp3");
}
BENCHMARK(BM_ParsePlaySteps_NoEngines)->Unit(benchmark::kMicrosecond);

#if VELMO_HAVE_ENGINES
// The engines the program is built with (headless here): each step sets the
// movie variable or records the address; the load waits for the event loop.
void BM_ParsePlaySteps_BuiltInEngines(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::BuiltIn, "http://mp3.yaoting.com/dance/2017/1088.mp3");
}
BENCHMARK(BM_ParsePlaySteps_BuiltInEngines)->Unit(benchmark::kMicrosecond);

void BM_ParsePlaySteps_BuiltInMovieEngine(benchmark::State& state) {
    SeventeenPlaySteps(state, Engines::BuiltIn, "http://gslb.miaopai.com/stream/Ab3dEf__.mp4");
}
BENCHMARK(BM_ParsePlaySteps_BuiltInMovieEngine)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace velmo::app

int main(int argc, char** argv) {
    static char platform[] = "QT_QPA_PLATFORM=offscreen";
    if (!getenv("QT_QPA_PLATFORM")) putenv(platform);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
