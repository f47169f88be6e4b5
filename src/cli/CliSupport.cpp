// Argument parsing and output helpers for velmo-cli.
#include "cli/CliSupport.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/Registry.h"
#include "base/CodePage.h"
#include "text/Codecs.h"
#include "base/Ascii.h"

namespace velmo::cli {

// Only the first "--" counts; when there is none, dashdash_ equals the item count, so every item
// is open to option parsing.
Args::Args(std::vector<std::string> items) : items_(std::move(items)) {
    dashdash_ = items_.size();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == "--") {
            dashdash_ = i;
            break;
        }
}

bool Args::Flag(std::string_view name) {
    bool found = false;
    // i advances only when nothing was erased, so two copies of a flag in a row are both taken
    // out; dashdash_ shrinks with each erase so it still marks "--".
    for (size_t i = 0; i < dashdash_;) {
        if (items_[i] == name) {
            items_.erase(items_.begin() + static_cast<long>(i));
            --dashdash_;
            found = true;
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<std::string> Args::Options(std::string_view name) {
    std::vector<std::string> values;
    std::string prefix = std::string(name) + "=";
    for (size_t i = 0; i < dashdash_;) {
        if (items_[i] == name) {
            // The value must exist and must not be the "--" itself. For example,
            // ["--x","1","--x=2"] gives ["1","2"], and all three items are removed.
            if (i + 1 >= items_.size() || i + 1 == dashdash_)
                throw UsageError("option " + std::string(name) + " needs a value");
            values.push_back(items_[i + 1]);
            items_.erase(items_.begin() + static_cast<long>(i), items_.begin() + static_cast<long>(i) + 2);
            dashdash_ -= 2;
        } else if (items_[i].rfind(prefix, 0) == 0) {
            values.push_back(items_[i].substr(prefix.size()));
            items_.erase(items_.begin() + static_cast<long>(i));
            --dashdash_;
        } else {
            ++i;
        }
    }
    return values;
}

std::optional<std::string> Args::Option(std::string_view name) {
    auto v = Options(name);
    if (v.empty()) return std::nullopt;
    // The last occurrence wins.
    return v.back();
}

std::optional<int> Args::IntOption(std::string_view name) {
    auto v = Option(name);
    if (!v) return std::nullopt;
    return ParseInt(*v, name);
}

CommonOptions Args::Common() {
    CommonOptions o;
    o.escapes = Flag("-e");
    o.raw = Flag("--raw");
    o.hex = Flag("--hex");
    o.json = Flag("--json");
    return o;
}

std::vector<std::string> Args::Positionals(size_t min, size_t max) {
    std::vector<std::string> out;
    for (size_t i = 0; i < items_.size(); ++i) {
        // The "--" item itself is never a positional.
        if (i == dashdash_) continue;
        const std::string& s = items_[i];
        // Before "--", a '-' followed by a non-digit is an unknown option, while "-5" passes as a
        // negative number and a lone "-" passes too; after "--" anything passes.
        if (i < dashdash_ && s.size() > 1 && s[0] == '-' && !(s[1] >= '0' && s[1] <= '9'))
            throw UsageError("unknown option " + s);
        out.push_back(s);
    }
    if (out.size() < min) throw UsageError("missing argument");
    if (out.size() > max) throw UsageError("too many arguments");
    return out;
}

int ParseInt(const std::string& s, std::string_view what) {
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used, 10);
        // The whole string must be used and fit in 32 bits: "12abc" stops after 2 of 5 characters
        // and is refused. stoll's own out_of_range lands in the same catch.
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX) throw std::invalid_argument(s);
        return static_cast<int>(v);
    } catch (const std::exception&) {
        throw UsageError(std::string(what) + " needs an integer, got '" + s + "'");
    }
}

uint64_t ParseSize(const std::string& s, std::string_view what) {
    size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    const std::string unit = s.substr(digits);
    // The unit is whatever follows the digits; any suffix other than one K, M, G or T letter gives
    // -1 and is refused, so "4KB" fails.
    int shift = unit.empty() ? 0 : unit == "K" || unit == "k" ? 10 : unit == "M" || unit == "m" ? 20
              : unit == "G" || unit == "g" ? 30 : unit == "T" || unit == "t" ? 40 : -1;
    uint64_t v = 0;
    // At most 15 digits keeps stoull from overflowing, and the bound on v keeps the shift from
    // losing bits; for example, "4K" gives 4 << 10 = 4096, while "0" and "" are refused.
    bool ok = digits > 0 && digits <= 15 && shift >= 0;
    if (ok) {
        v = std::stoull(s.substr(0, digits));
        ok = v > 0 && v <= (UINT64_MAX >> shift);
    }
    if (!ok)
        throw UsageError(std::string(what) + " needs a size in bytes (a K, M, G or T after it counts in 1024s), got '" +
                         s + "'");
    return v << shift;
}

std::string ArgBytes(const std::string& arg, const CommonOptions& o) {
    // Plain text is gathered into runs and each run is converted separately, so escape bytes are
    // inserted after conversion and keep their exact values.
    auto convert = [&](const std::string& run) {
        return o.raw ? run : GbkFromUtf8(run).str();
    };
    if (!o.escapes) return convert(arg);
    std::string out, run;
    for (size_t i = 0; i < arg.size(); ++i) {
        // A backslash at the very end has no escape letter and is kept as it is.
        if (arg[i] != '\\' || i + 1 >= arg.size()) {
            run += arg[i];
            continue;
        }
        char e = arg[i + 1];
        std::string bytes;
        if (e == 'r') bytes = "\r";
        else if (e == 'n') bytes = "\n";
        else if (e == 't') bytes = "\t";
        else if (e == '\\') bytes = "\\";
        else if (e == 'x' && i + 3 < arg.size() + 0 && HexDigit(arg[i + 2]) >= 0 &&
                 HexDigit(arg[i + 3]) >= 0) {
            bytes = std::string(1, static_cast<char>(HexDigit(arg[i + 2]) * 16 + HexDigit(arg[i + 3])));
            // With the ++i below and the loop's own step, i moves past the backslash, the 'x' and
            // both digits; the other escapes skip just the backslash and the letter.
            i += 2;
        } else {
            throw UsageError("unknown escape \\" + std::string(1, e) + " in '" + arg + "'");
        }
        ++i;
        out += convert(run);
        run.clear();
        out += bytes;
    }
    out += convert(run);
    return out;
}

// Text stops at a zero byte, so anything after a \x00 escape is dropped here.
Text ArgText(const std::string& arg, const CommonOptions& o) { return Text(ArgBytes(arg, o)); }

namespace {

// Walks s one UTF-8 character at a time: `each(piece, broken)` gets each
// character, or each run of bytes that forms none (broken).
template <typename Each>
void ForEachCharacter(std::string_view s, Each each) {
    for (size_t i = 0; i < s.size();) {
        size_t bad = 0;
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i, &bad);
        const bool broken = n == 0;
        // A broken run is at least one byte long, so the walk always advances.
        if (broken) n = bad ? bad : 1;
        each(s.substr(i, n), broken);
        i += n;
    }
}

// C0 controls, DEL, and U+0080-U+009F (the C1 controls, which some
// terminals obey as escapes).
bool IsControl(std::string_view ch) {
    // ch is never empty, because ForEachCharacter hands out pieces of one byte or more.
    const auto c = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1) return c < 0x20 || c == 0x7F;
    // The UTF-8 form of U+0080 to U+009F is C2 followed by 80 to 9F.
    return ch.size() == 2 && c == 0xC2 && static_cast<unsigned char>(ch[1]) < 0xA0;
}

void AppendHexBytes(std::string& out, std::string_view bytes, const char* prefix) {
    for (unsigned char c : bytes) {
        out += prefix;
        AppendHex(out, c);
    }
}

}  // namespace

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    ForEachCharacter(s, [&out](std::string_view ch, bool broken) {
        // Each broken byte becomes the text backslash, x and two hex digits, not a byte, so the
        // JSON stays valid UTF-8.
        if (broken) return AppendHexBytes(out, ch, "\\\\x");
        switch (ch[0]) {
            case '"': out += "\\\""; return;
            case '\\': out += "\\\\"; return;
            case '\n': out += "\\n"; return;
            case '\r': out += "\\r"; return;
            case '\t': out += "\\t"; return;
        }
        if (!IsControl(ch)) {
            out += ch;
            return;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(ch.back()));
        out += buf;
    });
    return out + "\"";
}

std::string TerminalText(std::string_view s) {
    std::string out;
    bool cr = false;  // a CR held back: before a LF it belongs to a CR LF line break
    ForEachCharacter(s, [&](std::string_view ch, bool broken) {
        // A held CR that is not followed by LF is shown as \x0d; for example, "a\r\nb" gives
        // "a\nb", but "a\rb" gives "a\x0db".
        if (cr && ch != "\n") out += "\\x0d";
        cr = !broken && ch == "\r";
        if (cr || (!broken && (ch == "\n" || ch == "\t"))) {
            if (!cr) out += ch;
        } else if (broken || IsControl(ch)) {
            AppendHexBytes(out, ch, "\\x");
        } else {
            out += ch;
        }
    });
    // A CR at the very end has no LF after it.
    if (cr) out += "\\x0d";
    return out;
}

std::string ShownOnStdout(std::string_view s) {
    // Standard output is checked once, on the first call, and the answer holds for the rest of the
    // process.
    static const bool terminal = isatty(1) == 1;
    return terminal ? TerminalText(s) : std::string(s);
}

std::string JsonValue(std::string_view gbk, const CommonOptions& o) {
    // With --hex the GBK bytes themselves are shown, not their UTF-8 form.
    return JsonString(o.hex ? HexOf(gbk) : Utf8FromGbk(gbk));
}

void PrintText(std::string_view gbk, const CommonOptions& o) {
    std::string s = o.hex ? HexOf(gbk) : Utf8FromGbk(gbk);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintList(const std::vector<Text>& items, const CommonOptions& o) {
    if (o.json) {
        // The whole array is built first and written with one call.
        std::string s = "[";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) s += ",";
            s += JsonValue(items[i].view(), o);
        }
        s += "]\n";
        std::fputs(s.c_str(), stdout);
        return;
    }
    for (const Text& t : items) PrintText(t.view(), o);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read file '" + path + "'");
    // Reads the whole file, zero bytes included.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, CommandFn fn) {
    // Registrars run during static initialization, before main looks up the commands.
    Commands().push_back({name, usage, fn});
}

}  // namespace velmo::cli
