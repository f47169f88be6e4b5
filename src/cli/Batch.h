// Batch runs of velmo-cli: one "SITE<TAB>INPUT" or "INPUT" per line of a
// file (or of standard input for "-"), blank lines and "#" comments skipped,
// one JSON object per line on standard output.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/CliSupport.h"

namespace velmo::cli {

// A run that did not give its result: the message for the user and the
// exit status a single run ends with.
struct RunFailure : std::runtime_error {
    RunFailure(const std::string& message, int status) : std::runtime_error(message), status(status) {}
    int status;
};

// The exit status of a batch in which some line failed.
constexpr int kExitSomeLinesFailed = 1;

// The error object of a failed run: {"error": ..., "status": N}, with the
// line number first when line > 0.
std::string FailureJson(const RunFailure& f, int line);

// Calls `one` for every entry of the batch and prints its result object,
// its line number put first ({"line":N,...}), or the error object of a
// failure; a failed line does not stop the batch. `one` returns a JSON
// object on one line and reports failure by throwing RunFailure or
// UsageError. Returns 0 when every line succeeded. An unreadable file is a
// usage error.
int RunBatch(const std::string& file, const CommonOptions& o,
             const std::function<std::string(std::optional<int> site, const Text& input)>& one);

}  // namespace velmo::cli
