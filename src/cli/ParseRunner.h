// One parse run on an in-memory form as the window's button does it,
// shared by "parse" and "get": the form, the recorded desktop, the files
// the run wrote, and the run's controls as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "platform/MemoryForm.h"

namespace velmo::cli {

// The exit status of a run that ended the program (the update gate).
constexpr int kExitEnded = 3;

struct ParseResult {
    MemoryForm form;
    RecordingDesktop desktop;
    std::vector<std::string> files;
};

// The site numbers the parse knows, 0-19 as the help says; any other is a
// usage error (a batch line's too).
void CheckSiteNumber(int site);

// The exit status of an input whose site cannot be told.
constexpr int kExitNoSite = 2;

// The site for the input: `site` when given, else the one its address
// belongs to; throws RunFailure (kExitNoSite) when there is none.
int SiteFor(const std::optional<int>& site, const Text& input);

// Turns the trace of the runs that follow on: each request with its status
// and byte count, each pair of markers or pattern with what it found and
// each control set, one line each on stderr.
void TraceRuns();

// Runs the parse command for `site` on `input` (the text of 编辑框1) after
// the "--set CONTROL=TEXT" presets; message boxes go to stderr as they come,
// escaped for the terminal. A site number out of range is a usage error.
void RunParse(ParseResult& r, int site, const Text& input, const std::vector<std::string>& sets,
              const CommonOptions& o);

// The controls after the run as a JSON object, indented over several lines
// or on one line (a batch prints one result a line).
enum class JsonLayout { Indented, OneLine };
std::string ParseJson(ParseResult& r, JsonLayout layout);

}  // namespace velmo::cli
