// The batch reader and its one-object-per-line output.
#include "cli/Batch.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace velmo::cli {

namespace {

// Status 2 matches the exit code main gives a usage error, so a failed line reports the status a
// single run would end with.
constexpr int kExitUsage = 2;

void PrintLine(const std::string& json) {
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);  // a reader at the other end of a pipe sees each line at once
}

}  // namespace

std::string FailureJson(const RunFailure& f, int line) {
    std::string s = "{";
    if (line > 0) s += "\"line\":" + std::to_string(line) + ",";
    return s + "\"error\":" + JsonString(f.what()) + ",\"status\":" + std::to_string(f.status) + "}";
}

int RunBatch(const std::string& file, const CommonOptions& o,
             const std::function<std::string(std::optional<int> site, const Text& input)>& one) {
    std::ifstream in;
    std::istream* src = &std::cin;
    if (file != "-") {
        in.open(file, std::ios::binary);
        if (!in) throw UsageError("cannot read batch file '" + file + "'");
        src = &in;
    }
    bool allOk = true;
    std::string line;
    // number counts every physical line, skipped ones included, so the numbers printed match the
    // line numbers of the file.
    for (int number = 1; std::getline(*src, line); ++number) {
        // Drops the CR of a CR LF line end, so the input never carries it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            // Without a tab the line is the input alone; its site is told
            // from the address.
            size_t tab = line.find('\t');
            std::optional<int> site;
            if (tab != std::string::npos) {
                try {
                    site = ParseInt(line.substr(0, tab), "SITE");
                } catch (const UsageError& e) {
                    // A bad SITE fails only this line, with the usage status; the batch goes on.
                    throw RunFailure(e.what(), kExitUsage);
                }
            }
            // Only the first tab splits the line, so later tabs stay in the input.
            std::string result = one(site, ArgText(tab == std::string::npos ? line : line.substr(tab + 1), o));
            PrintLine("{\"line\":" + std::to_string(number) + "," + result.substr(1));
        } catch (const RunFailure& f) {
            allOk = false;
            PrintLine(FailureJson(f, number));
        } catch (const UsageError& e) {
            allOk = false;
            PrintLine(FailureJson(RunFailure(e.what(), kExitUsage), number));
        }
    }
    return allOk ? 0 : kExitSomeLinesFailed;
}

}  // namespace velmo::cli
