// velmo-cli get: the parse exactly as "parse" runs it, then the media address
// in 编辑框2 saved to disk as it arrives, with a progress line on a terminal
// and a resume of a broken-off download. SIGINT and SIGTERM end it with the
// part flushed, ready for --continue.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "cli/Batch.h"
#include "base/Ascii.h"
#include "cli/CliSupport.h"
#include "cli/ParseRunner.h"
#include "net/ClientSupport.h"
#include "net/MediaDownload.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/TransferLimits.h"
#include "sites/DownloadFile.h"
#include "text/ListAddress.h"

namespace velmo::cli {
namespace {

constexpr int kExitNothingToSave = 4;
constexpr int kExitDownloadFailed = 5;

struct GetOptions {
    std::optional<int> row;
    std::optional<std::string> folder;
    bool resume = false;
    uint64_t maxBytes = limits::kMediaBodyBytes;
    CommonOptions common;
};

// The signal that asked us to end (0: none). The handler only records it
// and ends the transfers; the download then flushes its part and returns,
// and the command ends with 128 + the signal's number.
volatile sig_atomic_t g_signal = 0;

void OnEndSignal(int sig) {
    g_signal = sig;
    AbortTransfers();
}

// SIGINT and SIGTERM end the transfers instead of the process; a second one
// ends the process at once.
void CatchEndSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnEndSignal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// A run ended by SIGINT or SIGTERM: it stops a batch too.
struct Interrupted : std::runtime_error {
    Interrupted(const std::string& message, int status) : std::runtime_error(message), status(status) {}
    int status;
};

void ThrowIfInterrupted(const MediaDownloadResult* saved) {
    const int sig = g_signal;
    if (!sig) return;
    std::string message = std::string("interrupted by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM");
    if (saved && !saved->partPath.empty())
        message += "; the " + std::to_string(saved->partBytes) + " bytes saved so far stay in " + saved->partPath +
                   "; run again with --continue to resume";
    throw Interrupted(message, 128 + sig);
}

std::string Size(double bytes) {
    static const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int u = 0;
    while (bytes >= 1024 && u < 4) {
        bytes /= 1024;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, u ? "%.1f %s" : "%.0f %s", bytes, units[u]);
    return buf;
}

std::string Duration(double seconds) {
    long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// One line on stderr, redrawn in place at most five times a second: bytes,
// percentage when the length is known, rate and time left. Silent when
// stderr is no terminal.
class ProgressLine {
public:
    ProgressLine() : on_(isatty(2) == 1) {}

    void Update(uint64_t have, std::optional<uint64_t> total) {
        if (!on_) return;
        auto now = Clock::now();
        if (!started_) {
            started_ = true;
            start_ = now;
            startBytes_ = have;
        }
        have_ = have;
        total_ = total;
        if (have == 0 && !total) return;  // nothing to show yet
        if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
        Draw(now);
    }

    void Finish() {
        if (!on_ || !drawn_) return;
        Draw(Clock::now());
        std::fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Draw(Clock::time_point now) {
        lastDraw_ = now;
        drawn_ = true;
        double seconds = std::chrono::duration<double>(now - start_).count();
        double rate = seconds > 0.05 ? static_cast<double>(have_ - startBytes_) / seconds : 0;
        std::string line = Size(static_cast<double>(have_));
        if (total_ && *total_ > 0) {
            line += " / " + Size(static_cast<double>(*total_));
            char pct[16];
            std::snprintf(pct, sizeof pct, "  %3d%%", static_cast<int>(100.0 * static_cast<double>(have_) /
                                                                      static_cast<double>(*total_)));
            line += pct;
        }
        if (rate > 0) {
            line += "  " + Size(rate) + "/s";
            if (total_ && *total_ > have_)
                line += "  " + Duration(static_cast<double>(*total_ - have_) / rate) + " left";
        }
        // Pad over whatever a longer earlier line left on the screen.
        if (line.size() < width_) line.append(width_ - line.size(), ' ');
        width_ = line.size();
        std::fprintf(stderr, "\r%s", TerminalText(line).c_str());
        std::fflush(stderr);
    }

    bool on_;
    bool started_ = false, drawn_ = false;
    Clock::time_point start_, lastDraw_;
    uint64_t startBytes_ = 0, have_ = 0;
    std::optional<uint64_t> total_;
    size_t width_ = 0;
};

// The label shows its caption "歌名" when the run found no title.
std::string TitleOf(MemoryForm& form) {
    Text t = form.GetText(controls::Title);
    return t == Gbk("歌名") ? std::string() : Utf8FromGbk(t.view());
}

// Site 9 ends its address with blank lines; an address has no blanks at its ends.
Text Trimmed(const Text& t) {
    std::string_view v = t.view();
    size_t first = v.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return Text();
    size_t last = v.find_last_not_of(" \t\r\n");
    return Text(v.substr(first, last - first + 1));
}

struct GetResult {
    MediaDownloadResult saved;
    std::string address, title;

    std::string Json() const {
        // A folder named in bytes that are no UTF-8 keeps them in path_hex.
        const std::string pathHex = IsUtf8(saved.path) ? "" : ",\"path_hex\":" + JsonString(HexOf(saved.path));
        return "{\"path\":" + JsonString(saved.path) + pathHex + ",\"bytes\":" + std::to_string(saved.bytes) +
               ",\"address\":" + JsonString(address) + ",\"title\":" + JsonString(title) +
               ",\"resumed\":" + (saved.resumed ? "true" : "false") + "}";
    }
};

// One get: parse, pick the address, download.
GetResult GetOne(int site, const Text& input, const GetOptions& g) {
    ParseResult r;
    RunParse(r, site, input, {}, g.common);
    ThrowIfInterrupted(nullptr);
    if (r.desktop.ExitCode()) throw RunFailure("the update gate ended the program", kExitEnded);
    if (site == 8) {
        // The list row's value goes through the second parse, as 按钮3 does.
        const int row = g.row.value_or(1);
        const int rows = static_cast<int>(r.form.ListRows().size());
        if (row > rows)
            throw RunFailure("the video list has no row " + std::to_string(row) + " (it has " +
                                 std::to_string(rows) + ")",
                             kExitNothingToSave);
        r.form.SetText(controls::SecondInput, r.form.ListCellText(row - 1, 0));
        r.form.SetText(controls::Result, DecodeListAddress(r.form.GetText(controls::SecondInput)));
    }
    const Text address = Trimmed(r.form.GetText(controls::Result));
    const std::string shown = Utf8FromGbk(address.view());
    if (address.empty()) throw RunFailure("the parse left 编辑框2 empty: there is nothing to download", kExitNothingToSave);
    if (!CrackUrl(address, PathlessQuery::Kept))
        throw RunFailure("not an http or https address, not downloaded: " + shown, kExitNothingToSave);

    MediaDownloadRequest req;
    req.address = address;
    req.folder = g.folder ? *g.folder : DownloadFolder();
    req.title = TitleOf(r.form);
    req.resume = g.resume;
    req.maxBytes = g.maxBytes;
    ProgressLine progress;
    req.progress = [&progress](uint64_t have, std::optional<uint64_t> total) { progress.Update(have, total); };
    GetResult result{DownloadMedia(req), shown, req.title};
    progress.Finish();
    if (!result.saved.ok) {
        ThrowIfInterrupted(&result.saved);
        std::string error = result.saved.error;
        if (result.saved.overLimit) error += " (--max-size)";
        throw RunFailure(error, kExitDownloadFailed);
    }
    if (result.saved.alreadyComplete)
        std::fprintf(stderr, "velmo-cli get: %s is already complete\n", TerminalText(result.saved.path).c_str());
    return result;
}

int Get(Args& args) {
    GetOptions g;
    std::optional<int> site = args.IntOption("--site");
    g.row = args.IntOption("--row");
    g.folder = args.Option("-o");
    g.resume = args.Flag("--continue");
    if (auto size = args.Option("--max-size")) g.maxBytes = ParseSize(*size, "--max-size");
    std::optional<std::string> batch = args.Option("--batch");
    if (args.Flag("--trace")) TraceRuns();
    g.common = args.Common();
    std::vector<std::string> pos = args.Positionals(batch ? 0 : 1, batch ? 0 : 1);
    if (g.row && *g.row < 1) throw UsageError("--row counts from 1");
    if (g.folder && g.folder->empty()) throw UsageError("-o needs a folder");
    if (batch && site) throw UsageError("--batch takes the site from each line");
    if (site) CheckSiteNumber(*site);
    CatchEndSignals();
    try {
        if (batch)
            return RunBatch(*batch, g.common, [&g](std::optional<int> lineSite, const Text& input) {
                return GetOne(SiteFor(lineSite, input), input, g).Json();
            });
        const Text input = ArgText(pos[0], g.common);
        GetResult result = GetOne(SiteFor(site, input), input, g);
        // Without --json the path alone, for the shell: "$(velmo-cli get ...)".
        std::printf("%s\n", g.common.json ? result.Json().c_str() : result.saved.path.c_str());
        return 0;
    } catch (const RunFailure& f) {
        // The message may quote the server or the page: escaped for the terminal.
        std::fprintf(stderr, "velmo-cli get: %s\n", TerminalText(f.what()).c_str());
        if (g.common.json) std::printf("%s\n", FailureJson(f, 0).c_str());
        return f.status;
    } catch (const Interrupted& i) {
        std::fprintf(stderr, "velmo-cli get: %s\n", TerminalText(i.what()).c_str());
        return i.status;
    }
}

const CommandRegistrar reg(
    "get",
    "  get [--site N] [--row K] [-o DIR] [--continue] [--max-size SIZE] [--trace] [--json] INPUT\n"
    "  get --batch FILE [--row K] [-o DIR] [--continue] [--max-size SIZE] [--trace]\n"
    "      run the parse as \"parse\" does, the site told from the address without\n"
    "      --site (site 8: then decode list row K, default 1)\n"
    "      and save the address in 编辑框2 into DIR (else VELMO_DOWNLOAD_DIR, else the\n"
    "      XDG download folder, else home), named after the title or the address;\n"
    "      \" (2)\", \" (3)\"... when the name is taken. The file grows as NAME.part and\n"
    "      gets its name when complete; --continue resumes a broken-off one (or\n"
    "      says the file is already complete). --max-size stops a file growing\n"
    "      past SIZE bytes (K, M, G: 1024s; default 2G), keeping the part. Shows\n"
    "      progress on a terminal; prints the path, or with --json\n"
    "      {\"path\",\"bytes\",\"address\",\"title\",\"resumed\"}. Exit status 3 when the\n"
    "      parse ended the program, 4 when there is no http address to save, 5 when\n"
    "      the download failed, 2 when the site cannot be told. --batch as for\n"
    "      parse, one result object per line.\n"
    "      SIGINT or SIGTERM keeps what arrived in the part and exits 130 or 143.",
    &Get);

}  // namespace
}  // namespace velmo::cli
