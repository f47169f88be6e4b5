// Shared plumbing of velmo-cli: argument parsing, the common options (-e,
// --raw, --hex, --json), turning arguments into GBK texts and printing
// results as UTF-8, hex or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

namespace velmo::cli {

// A usage error: main prints it with the command's usage and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommonOptions {
    bool escapes = false;  // -e
    bool raw = false;      // --raw: arguments are bytes, not UTF-8
    bool hex = false;      // --hex
    bool json = false;     // --json
};

// The arguments after the command words. Options are taken out by name; what
// remains are the positionals. "--" ends option parsing.
class Args {
public:
    explicit Args(std::vector<std::string> items);

    // Takes out a flag (e.g. "-i", "--json"); true when it was there.
    bool Flag(std::string_view name);
    // Takes out "--name VALUE" or "--name=VALUE" (the last one wins).
    std::optional<std::string> Option(std::string_view name);
    // Takes out every occurrence of a repeatable option, in order.
    std::vector<std::string> Options(std::string_view name);
    // Takes out an integer option; a value that is not an integer is a usage error.
    std::optional<int> IntOption(std::string_view name);
    // The common options, taken out.
    CommonOptions Common();
    // What remains; an unknown option is a usage error. Checks the count.
    std::vector<std::string> Positionals(size_t min, size_t max);

private:
    std::vector<std::string> items_;
    size_t dashdash_;  // index of "--" or items_.size()
};

int ParseInt(const std::string& s, std::string_view what);
// A byte count: digits with an optional K, M, G or T (powers of 1024); a
// usage error otherwise, and for 0.
uint64_t ParseSize(const std::string& s, std::string_view what);

// An argument as a GBK text: -e escapes applied (their bytes go in as they
// are), the rest converted from UTF-8 unless --raw.
std::string ArgBytes(const std::string& arg, const CommonOptions& o);
Text ArgText(const std::string& arg, const CommonOptions& o);

// A JSON string that is valid whatever the bytes: control characters (C0,
// DEL, C1) as \u escapes, and each byte that is no part of well-formed
// UTF-8 as the text \xHH. A field meant to carry exact bytes comes with a
// "_hex" companion where they are not UTF-8.
std::string JsonString(std::string_view utf8);
// Text that came from a server or a page, made safe for a terminal or a
// log: control bytes (C0 but tab and line feed, DEL, C1) and bytes that are
// no UTF-8 shown as \xHH, so no escape sequence reaches the terminal.
std::string TerminalText(std::string_view s);
// Text for standard output: TerminalText when it is a terminal, the text as
// it is into a pipe or a file (data for another program).
std::string ShownOnStdout(std::string_view s);
// A GBK value as a JSON string (UTF-8), or its hex with --hex.
std::string JsonValue(std::string_view gbk, const CommonOptions& o);

// Prints a text (or bytes) result: UTF-8 and a newline, or its hex.
void PrintText(std::string_view gbk, const CommonOptions& o);
// Prints a list: a JSON array with --json, else one item per line.
void PrintList(const std::vector<Text>& items, const CommonOptions& o);

// Reads a whole file as raw bytes; a missing file is a usage error.
std::string ReadFileBytes(const std::string& path);

using CommandFn = int (*)(Args& args);

// Registers a top-level command ("text", "decode", ...). Each command file
// holds one registrar at namespace scope.
struct CommandRegistrar {
    CommandRegistrar(const char* name, const char* usage, CommandFn fn);
};

}  // namespace velmo::cli
