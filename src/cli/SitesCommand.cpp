// velmo-cli sites: the sites in effect (built-in or overridden), a site's
// file, its sample cases run on loopback, and the site of an address.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleCheck.h"
#include "base/CodePage.h"
#include "cli/CliSupport.h"
#include "cli/ParseRunner.h"
#include "sites/Sites.h"

namespace velmo::cli {
namespace {

// Matches exit status 1 in the help's exit-status section.
constexpr int kExitCheckFailed = 1;

// Turns a site argument into an index in [0, kSiteCount); any other number, such as -1 or
// kSiteCount itself, is a usage error that names the valid range.
int SiteArg(const std::string& arg) {
    const int n = ParseInt(arg, "N");
    if (n < 0 || n >= sites::kSiteCount)
        throw UsageError("there is no site " + arg + " (sites are 0 to " + std::to_string(sites::kSiteCount - 1) + ")");
    return n;
}

int List(const CommonOptions& o) {
    if (o.json) {
        // Each entry other than index 0 is preceded by a comma and a line break, which gives one
        // object per line.
        std::string s = "[";
        for (const sites::Site& site : sites::Registry())
            s += std::string(site.index ? ",\n " : "") + "{\"index\":" + std::to_string(site.index) +
                 ",\"name\":" + JsonString(site.list.name) + ",\"host\":" + JsonString(site.list.host) +
                 ",\"source\":" + JsonString(site.source) + "}";
        std::printf("%s]\n", s.c_str());
        return 0;
    }
    for (const sites::Site& site : sites::Registry())
        std::printf("%2d  %s  %s  %s\n", site.index, site.list.name.c_str(), site.list.host.c_str(),
                    site.source.c_str());
    return 0;
}

int Which(const std::string& input) {
    // A negative result means no site matched; the exit status is then kExitNoSite instead of a
    // usage error, so scripts can tell the two apart.
    const int site = sites::WhichSite(input);
    if (site < 0) {
        std::fprintf(stderr, "velmo-cli sites which: cannot tell the site of %s; name it with --site N (velmo-cli sites list)\n",
                     TerminalText(input).c_str());
        return kExitNoSite;
    }
    std::printf("%d\t%s\n", site, sites::SiteAt(site).list.name.c_str());
    return 0;
}

// A folder of its own for the files a check downloads (site 5 saves one),
// removed afterwards: a check never writes into the user's folders.
class ScratchDownloads {
public:
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder. The earlier
    // VELMO_DOWNLOAD_DIR is saved before it is overwritten so the destructor can put it back.
    ScratchDownloads() {
        char tmpl[] = "/tmp/velmo-check-XXXXXX";
        if (const char* made = mkdtemp(tmpl)) folder_ = made;
        const char* before = std::getenv("VELMO_DOWNLOAD_DIR");
        if (before) before_ = before;
        if (!folder_.empty()) setenv("VELMO_DOWNLOAD_DIR", folder_.c_str(), 1);
    }
    // remove_all is given an error_code, so a failed removal leaves files behind but never throws
    // from the destructor. The variable is restored, or unset when it had no earlier value.
    ~ScratchDownloads() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
        if (before_) setenv("VELMO_DOWNLOAD_DIR", before_->c_str(), 1);
        else unsetenv("VELMO_DOWNLOAD_DIR");
    }
    // Copying is deleted so the folder is removed and the variable restored exactly once.
    ScratchDownloads(const ScratchDownloads&) = delete;
    ScratchDownloads& operator=(const ScratchDownloads&) = delete;

private:
    std::string folder_;
    std::optional<std::string> before_;
};

int Check(const std::vector<int>& wanted, const CommonOptions& o) {
    std::vector<int> list = wanted;
    // No site named means every site, 0 to kSiteCount - 1.
    if (list.empty())
        for (int i = 0; i < sites::kSiteCount; ++i) list.push_back(i);
    // Sample cases are served by a local demo server; a check cannot run without it.
    demo::DemoServer server(demo::DefaultMediaFolder());
    if (!server.Start()) {
        std::fprintf(stderr, "velmo-cli sites check: cannot listen on loopback\n");
        return kExitCheckFailed;
    }
    // Points the program's requests at the loopback server, so the site rules fetch sample pages
    // in place of the real hosts.
    setenv("VELMO_CONNECT_TO", server.ConnectTo().c_str(), 1);
    // Declared after the server, so it is destroyed first: the scratch folder goes away before the
    // server stops.
    ScratchDownloads downloads;
    bool allOk = true;
    std::string json = "[";
    for (int site : list) {
        const std::string folder = demo::DefaultSitesFolder() + "/" + sites::SiteAt(site).folder;
        std::vector<std::string> cases;
        std::string problem;
        try {
            cases = demo::CaseNames(folder);
        } catch (const std::exception& e) {
            // A site whose case list cannot be read still yields one failing line, under the main
            // case name, that carries the reason.
            cases = {std::string(demo::kMainCase)};
            problem = e.what();
        }
        for (const std::string& name : cases) {
            std::optional<std::string> difference;
            if (!problem.empty()) {
                difference = problem;
            } else {
                try {
                    // nullopt means the case passed; a returned string is the first difference. An
                    // exception from one case becomes that case's difference, so the remaining
                    // cases and sites still run.
                    difference = demo::CheckSampleCase(server, site, name);
                } catch (const std::exception& e) {
                    difference = e.what();
                }
            }
            allOk = allOk && !difference;
            if (o.json) {
                // json starts as "[", so a size above 1 means an entry is already written and a
                // separator is needed.
                json += std::string(json.size() > 1 ? ",\n " : "") + "{\"index\":" + std::to_string(site) +
                        ",\"case\":" + JsonString(name) + ",\"ok\":" + (difference ? "false" : "true") +
                        (difference ? ",\"difference\":" + JsonString(*difference) : std::string()) + "}";
            } else {
                std::printf("%2d %s %s: %s\n", site, sites::SiteAt(site).folder.c_str(), name.c_str(),
                            difference ? difference->c_str() : "ok");
            }
        }
    }
    if (o.json) std::printf("%s]\n", json.c_str());
    // Any single failing case makes the whole command exit 1.
    return allOk ? 0 : kExitCheckFailed;
}

int SitesCmd(Args& args) {
    const CommonOptions o = args.Common();
    // The limit lets "check" name every site once.
    const std::vector<std::string> pos = args.Positionals(1, 1 + sites::kSiteCount);
    const std::string& sub = pos[0];
    if (sub == "list") {
        if (pos.size() != 1) throw UsageError("sites list takes no arguments");
        return List(o);
    }
    if (sub == "show") {
        if (pos.size() != 2) throw UsageError("sites show needs N");
        const std::string& text = sites::SiteAt(SiteArg(pos[1])).text;
        // fwrite writes the file's exact bytes, including any zero byte that a %s format would
        // stop at.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (sub == "check") {
        std::vector<int> wanted;
        // Each N is range-checked before any check starts, so one bad index aborts the run as a
        // usage error.
        for (size_t i = 1; i < pos.size(); ++i) wanted.push_back(SiteArg(pos[i]));
        return Check(wanted, o);
    }
    if (sub == "which") {
        if (pos.size() != 2) throw UsageError("sites which needs INPUT");
        return Which(pos[1]);
    }
    throw UsageError("unknown sites command '" + sub + "'");
}

const CommandRegistrar reg(
    "sites",
    "  sites list [--json]     the sites in effect: index, name, host and source (built-in,\n"
    "        or the override file in effect; --json: [{\"index\",\"name\",\"host\",\"source\"}])\n"
    "  sites show N            site N's file in effect, complete\n"
    "  sites check [N...] [--json]\n"
    "        runs the sample cases of the sites named (all when none) against the rules in\n"
    "        effect on loopback; ok or the first difference per case. Exit status 0 when\n"
    "        all pass, else 1\n"
    "  sites which INPUT       \"N<TAB>NAME\" of the site the address belongs to; exit\n"
    "        status 2 when there is none.\n"
    "      Overrides: VELMO_SITES_DIR, else $XDG_CONFIG_HOME/velmo/sites, else\n"
    "      ~/.config/velmo/sites; NN.toml or NN-anything.toml overrides site NN key by key.",
    &SitesCmd);

}  // namespace
}  // namespace velmo::cli
