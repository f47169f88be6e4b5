// The streamed media download: name, ".part" file, Range resume, rename.
#include "net/MediaDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "net/ClientSupport.h"
#include "base/CodePage.h"
#include "platform/HttpTransport.h"
#include "base/Ascii.h"
#include "platform/HeaderBlock.h"
#include "platform/PartFile.h"
#include "text/Codecs.h"

namespace velmo {

namespace {

// The longest prefix of well-formed UTF-8 within maxBytes.
std::string CutUtf8(std::string_view s, size_t maxBytes) {
    size_t end = 0;
    while (end < s.size()) {
        size_t bad = 0;
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data() + end), s.size() - end, &bad);
        if (n == 0) n = bad ? bad : 1;
        if (end + n > maxBytes) break;
        end += n;
    }
    return std::string(s.substr(0, end));
}

std::optional<uint64_t> ParseCount(std::string_view s) {
    if (s.empty() || s.size() > 19) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*") or "bytes */TOTAL".
struct ContentRange {
    std::optional<uint64_t> first, last, total;
};

std::optional<ContentRange> ParseContentRange(std::string_view v) {
    if (!AsciiStartsWithNoCase(v, "bytes ")) return std::nullopt;
    v.remove_prefix(6);
    size_t slash = v.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ContentRange r;
    std::string_view range = v.substr(0, slash), total = v.substr(slash + 1);
    if (total != "*") {
        r.total = ParseCount(total);
        if (!r.total) return std::nullopt;
    }
    if (range == "*") return r.total ? std::optional(r) : std::nullopt;
    size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    r.first = ParseCount(range.substr(0, dash));
    r.last = ParseCount(range.substr(dash + 1));
    if (!r.first || !r.last || *r.last < *r.first || (r.total && *r.last >= *r.total)) return std::nullopt;
    return r;
}

bool Exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

std::string SizeText(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The names a download may take: "stem.ext", "stem (2).ext", ... each at
// most kMaxFileNameBytes long.
struct NamePlan {
    std::string stem;
    std::string ext;  // from the address; "" until the response tells

    std::string Name(int n, const std::string& extension) const {
        std::string suffix = n > 1 ? " (" + std::to_string(n) + ")" : "";
        return CutUtf8(stem, kMaxFileNameBytes - extension.size() - suffix.size()) + suffix + extension;
    }
};

constexpr int kMaxNumber = 9999;

NamePlan PlanName(const MediaDownloadRequest& r) {
    NamePlan plan;
    const std::string fromAddress = AddressFileName(r.address);
    plan.ext = FileExtension(fromAddress);
    std::string title = r.title;
    if (!plan.ext.empty() && title.size() > plan.ext.size() &&
        AsciiEqualNoCase(std::string_view(title).substr(title.size() - plan.ext.size()), plan.ext))
        title.resize(title.size() - plan.ext.size());
    plan.stem = SafeFileName(title);
    if (plan.stem.empty())
        plan.stem = SafeFileName(std::string_view(fromAddress).substr(0, fromAddress.size() - plan.ext.size()));
    if (plan.stem.empty()) plan.stem = "download";
    return plan;
}

// What a download keeps on its file (an extended attribute, so it travels
// with the file through every rename): the address, the total length and
// the validators the server gave. A resume tells the same file from a
// changed one by it, and a finished file is recognised by it.
struct DownloadRecord {
    std::string address;
    std::optional<uint64_t> total;
    std::string etag, lastModified;

    // What If-Range may carry: a strong ETag, else the Last-Modified date.
    std::string IfRange() const {
        if (!etag.empty() && etag.rfind("W/", 0) != 0) return etag;
        return lastModified;
    }
    // Whether what a response says names another file than this record.
    bool Contradicts(const DownloadRecord& now) const {
        return (total && now.total && *total != *now.total) ||
               (!etag.empty() && !now.etag.empty() && etag != now.etag) ||
               (!lastModified.empty() && !now.lastModified.empty() && lastModified != now.lastModified);
    }
    // Fills what this record lacks from a later response of the same file.
    void Complete(const DownloadRecord& now) {
        if (!total) total = now.total;
        if (etag.empty()) etag = now.etag;
        if (lastModified.empty()) lastModified = now.lastModified;
    }
};

constexpr const char* kRecordAttribute = "user.velmo.download";
constexpr const char* kRecordMagic = "velmo-download 1";

// A value kept in the record: none when it holds a control byte (the record
// is line-based, and If-Range must not carry one) or is unreasonably long.
std::string Keepable(std::string_view v, size_t maxBytes) {
    if (v.size() > maxBytes) return {};
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F) return {};
    return std::string(v);
}

std::string EncodeRecord(const DownloadRecord& r) {
    return std::string(kRecordMagic) + "\n" + r.address + "\n" + (r.total ? std::to_string(*r.total) : "") + "\n" +
           r.etag + "\n" + r.lastModified;
}

std::optional<DownloadRecord> DecodeRecord(std::string_view v) {
    std::vector<std::string_view> f;
    for (size_t pos = 0;;) {
        size_t nl = v.find('\n', pos);
        f.push_back(v.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    if (f.size() != 5 || f[0] != kRecordMagic) return std::nullopt;
    DownloadRecord r{std::string(f[1]), std::nullopt, std::string(f[3]), std::string(f[4])};
    if (!f[2].empty() && !(r.total = ParseCount(f[2]))) return std::nullopt;
    return r;
}

std::optional<DownloadRecord> ReadRecord(int fd) {
    char buf[4096];
    ssize_t n = fgetxattr(fd, kRecordAttribute, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    return DecodeRecord(std::string_view(buf, static_cast<size_t>(n)));
}

// A file system without extended attributes keeps no record: the download
// still works, a resume of it then goes without If-Range.
void WriteRecord(int fd, const DownloadRecord& r) {
    const std::string v = EncodeRecord(r);
    (void)fsetxattr(fd, kRecordAttribute, v.data(), v.size(), 0);
}

// Requests for the rest of a file that arrives in short parts, at most: a
// server that sends a byte per answer cannot keep a download going for ever.
constexpr int kMaxRounds = 100;

// The permission a download's files get before the umask.
constexpr mode_t kFileMode = 0644;

// One download: the named part, a restart beside it while one runs, and
// the rounds of requests until the file is whole or the download fails.
class Download {
public:
    Download(const MediaDownloadRequest& r, const CrackedUrl& url, PartFile& part, std::string folder)
        : r_(r), url_(url), folder_(std::move(folder)), maxBytes_(r.maxBytes ? r.maxBytes : MaxBodyBytes()),
          part_(std::move(part)) {}

    // Fetches until the part holds the whole file; on success the part is
    // flushed and synced, ready to get its name.
    bool Run(MediaDownloadResult& out);

    PartFile& part() { return part_; }
    const std::string& contentType() const { return contentType_; }
    bool brokenOff() const { return brokenOff_; }

private:
    enum class Outcome { Complete, Again, Restart, Failed };

    // What one response did.
    struct Round {
        bool begun = false;
        int status = 0;
        std::optional<uint64_t> end;  // a 206: where its range ends
        bool whole = false;           // a 416 saying the part is already the whole file
        bool restart = false;         // the server's file is not the one the part holds
        bool stoppedAtEnd = false;    // we ended a 206 that ran past its range
        uint64_t bytes = 0;
        std::string refusal;
    };

    PartFile& Target() { return fresh_ ? *fresh_ : part_; }
    HttpRequest Request(uint64_t offset) const;
    Outcome OneRound();
    bool Begin(const HttpResponse& head);
    bool Take(std::string_view piece);
    bool StartFresh();
    bool Swap();
    bool Refuse(std::string why) {
        round_.refusal = std::move(why);
        return false;
    }
    std::string WriteError(const PartFile& f) const {
        return "cannot write " + (f.path().empty() ? folder_ : f.path()) + ": " + std::strerror(errno);
    }
    std::string OverLimit() {
        overLimit_ = true;
        return "the file is larger than the size limit of " + SizeText(maxBytes_);
    }
    std::optional<uint64_t> Total() const { return record_ ? record_->total : std::nullopt; }

    const MediaDownloadRequest& r_;
    const CrackedUrl& url_;
    std::string folder_;
    uint64_t maxBytes_;
    PartFile part_;
    std::unique_ptr<PartFile> fresh_;       // a restart, until it overtakes the part
    std::optional<DownloadRecord> record_;  // the file the target's bytes begin, when known
    bool resumed_ = false;                  // the old part's bytes are the file's start
    bool overLimit_ = false;
    std::string contentType_;
    Round round_;
    std::string error_;
    bool brokenOff_ = false;  // the failure was the transfer breaking off, not a refusal
};

HttpRequest Download::Request(uint64_t offset) const {
    HttpRequest req = RequestFor(url_);  // the page clients' own time-outs
    req.cookies = ProcessCookieStore();
    if (offset > 0) {
        req.headers = "Range: bytes=" + std::to_string(offset) + "-";
        // A server whose file changed answers the whole new file instead of
        // a part that would not fit the old one.
        if (record_ && !record_->IfRange().empty()) req.headers += "\r\nIf-Range: " + record_->IfRange();
    }
    return req;
}

// A restart goes into a file of its own beside the part, so the part stays
// as it was until the restart has overtaken it.
bool Download::StartFresh() {
    resumed_ = false;
    record_.reset();
    if (fresh_) {
        if (fresh_->Truncate()) return true;
        return Refuse(WriteError(*fresh_));
    }
    auto f = std::make_unique<PartFile>();
    std::string error;
    if (!f->Create(folder_, kFileMode, error)) return Refuse(error);
    f->Reserve();
    fresh_ = std::move(f);
    return true;
}

// The restart has overtaken the part (or is whole): it takes the part's
// name and the old part is gone.
bool Download::Swap() {
    if (!fresh_->Flush()) return Refuse(WriteError(*fresh_));
    if (!fresh_->MoveTo(part_.path(), PartFile::Existing::Replace))
        return Refuse("cannot replace " + part_.path() + ": " + std::strerror(errno));
    part_ = std::move(*fresh_);
    fresh_.reset();
    return true;
}

// Checks a response's head before its first byte lands in a file.
bool Download::Begin(const HttpResponse& head) {
    round_.begun = true;
    round_.status = head.status;
    DownloadRecord now;
    now.address = Keepable(r_.address.view(), 2048);
    now.etag = Keepable(HeaderValue(head.headers, "ETag").value_or(""), 512);
    now.lastModified = Keepable(HeaderValue(head.headers, "Last-Modified").value_or(""), 512);
    contentType_ = HeaderValue(head.headers, "Content-Type").value_or("");
    std::optional<uint64_t> length;
    if (auto v = HeaderValue(head.headers, "Content-Length")) length = ParseCount(*v);
    const std::string rangeText = HeaderValue(head.headers, "Content-Range").value_or("");
    auto range = ParseContentRange(rangeText);
    const uint64_t have = Target().have();

    if (head.status == 200) {
        // The whole file from its first byte.
        now.total = length;
        if (length && *length > maxBytes_) return Refuse(OverLimit());
        if (have > 0 && !StartFresh()) return false;
        record_ = now;
        WriteRecord(Target().fd(), now);
        return true;
    }
    if (head.status == 206) {
        if (!range || !range->first || *range->first != have)
            return Refuse("the server sent a part that does not continue the " + SizeText(have) +
                          " already saved (Content-Range: " + (rangeText.empty() ? "none" : rangeText) + ")");
        now.total = range->total;
        if (have > 0 && record_ && record_->Contradicts(now)) {
            round_.restart = true;  // another file now: never spliced onto the old start
            return false;
        }
        if (have == 0 || !record_) record_ = now;
        else record_->Complete(now);
        if (record_->total && *record_->total > maxBytes_) return Refuse(OverLimit());
        WriteRecord(Target().fd(), *record_);
        round_.end = *range->last + 1;
        return true;
    }
    // Asked for what lies past the end: the part may be the whole file.
    if (head.status == 416 && have > 0 && range && !range->first && range->total) {
        if (*range->total == have && !(Total() && *Total() != have)) {
            round_.whole = true;
            return true;
        }
        round_.restart = true;  // the file is now shorter than the part
        return false;
    }
    return Refuse("the server answered " + std::to_string(head.status) + " instead of the file");
}

bool Download::Take(std::string_view piece) {
    if (round_.whole) return true;  // the 416's own page
    PartFile& t = Target();
    if (round_.end && piece.size() > *round_.end - t.have()) {
        // Bytes past the range a 206 named belong nowhere we know.
        piece = piece.substr(0, *round_.end - t.have());
        round_.stoppedAtEnd = true;
    }
    if (t.have() + piece.size() > maxBytes_) {
        // The part keeps the file's start up to the limit: a later run with
        // a larger one goes on from there.
        if (!t.Write(piece.substr(0, maxBytes_ - t.have()))) return Refuse(WriteError(t));
        return Refuse(OverLimit());
    }
    if (!t.Write(piece)) return Refuse(WriteError(t));
    round_.bytes += piece.size();
    if (fresh_ && fresh_->have() > part_.have() && !Swap()) return false;
    if (r_.progress) r_.progress(Target().have(), Total());
    return !round_.stoppedAtEnd;
}

Download::Outcome Download::OneRound() {
    const uint64_t offset = Target().have();
    HttpRequest req = Request(offset);
    round_ = Round{};
    req.bodySink = [this](const HttpResponse& head, std::string_view piece) {
        if (!round_.begun && !Begin(head)) return false;
        return Take(piece);
    };
    HttpResponse resp = HttpPerform(req);
    const bool arrived = resp.failure == HttpFailure::None || round_.stoppedAtEnd;
    if (resp.failure == HttpFailure::None && !round_.begun) Begin(resp);  // a response without a body
    // What the buffer holds goes to the file whatever happened: a broken-off
    // transfer keeps every byte that arrived, for a resume.
    if (!Target().Flush() && round_.refusal.empty()) round_.refusal = WriteError(Target());
    if (!round_.refusal.empty()) {
        error_ = round_.refusal;
        return Outcome::Failed;
    }
    if (round_.restart) return Outcome::Restart;
    if (!arrived) {
        error_ = "the download failed: " + (resp.error.empty() ? std::string("no response") : resp.error);
        brokenOff_ = round_.begun;
        return Outcome::Failed;
    }
    if (round_.whole) return Outcome::Complete;
    const uint64_t have = Target().have();
    if (Total() ? have == *Total() : round_.status == 200) return Outcome::Complete;
    if (round_.bytes == 0) {
        error_ = "the server sent no more of the file after " + SizeText(have) +
                 (Total() ? " of " + SizeText(*Total()) : std::string());
        return Outcome::Failed;
    }
    return Outcome::Again;
}

bool Download::Run(MediaDownloadResult& out) {
    part_.Reserve();
    if (r_.resume && part_.have() > 0) {
        record_ = ReadRecord(part_.fd());
        resumed_ = true;  // until the server makes us start over
    } else if (part_.have() > 0 && !StartFresh()) {
        // A part a plain run finds is left as it is until the new download overtakes it.
        out.error = round_.refusal;
        return false;
    }
    if (r_.progress) r_.progress(Target().have(), Total());
    for (int round = 0;; ++round) {
        if (round == kMaxRounds) {
            error_ = "the server kept sending the file in short parts (" + std::to_string(kMaxRounds) + " requests)";
            brokenOff_ = true;
            break;
        }
        Outcome o = OneRound();
        if (o == Outcome::Again) continue;
        if (o == Outcome::Restart) {
            if (StartFresh()) continue;
            error_ = round_.refusal;
            break;
        }
        if (o == Outcome::Failed) break;
        // Complete: a restart that never overtook the part replaces it now,
        // then to disk.
        if (fresh_ && !Swap()) {
            error_ = round_.refusal;
            break;
        }
        if (!part_.Sync()) {
            error_ = WriteError(part_);
            break;
        }
        out.resumed = resumed_;
        return true;
    }
    // Failed: a restart that did not overtake the part goes; the part stays.
    if (fresh_) {
        fresh_->Discard();
        fresh_.reset();
    }
    out.error = error_;
    out.overLimit = overLimit_;
    return false;
}

// The full path of a file name in the download folder.
using PathOf = std::function<std::string(const std::string&)>;

// A file a finished run saved: its path and its length in bytes.
struct FinishedFile {
    std::string path;
    uint64_t bytes = 0;
};

// With resume and no part left: the file a finished run of this address
// saved, when it is there whole (its record names the address, and its
// length is the total).
std::optional<FinishedFile> FinishedEarlier(const MediaDownloadRequest& r, const NamePlan& plan, const PathOf& pathOf) {
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string path = pathOf(plan.Name(n, plan.ext));
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT) return std::nullopt;
            continue;
        }
        struct stat st{};
        std::optional<DownloadRecord> record = ReadRecord(fd);
        bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && record && !record->address.empty() &&
                     record->address == r.address.view() && record->total &&
                     *record->total == static_cast<uint64_t>(st.st_size);
        close(fd);
        if (whole) return FinishedFile{path, *record->total};
    }
    return std::nullopt;
}

}  // namespace

std::string SafeFileName(std::string_view in, size_t maxBytes) {
    std::string s;
    for (size_t i = 0; i < in.size();) {
        size_t bad = 0;
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(in.data() + i), in.size() - i, &bad);
        if (n == 0) {
            s += '_';
            i += bad ? bad : 1;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (n == 1 && (c < 0x20 || c == 0x7F)) {
            // a control character: dropped
        } else if (n == 1 && (c == '/' || c == '\\')) {
            s += '_';
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(in[i + 1]) < 0xA0) {
            // a C1 control character: dropped
        } else {
            s.append(in.substr(i, n));
        }
        i += n;
    }
    // Leading dots go first, so a name of dots alone comes back empty.
    size_t lead = s.find_first_not_of(". ");
    s.erase(0, lead == std::string::npos ? s.size() : lead);
    for (size_t at; (at = s.find("..")) != std::string::npos;) s.replace(at, 2, "_");
    s = CutUtf8(s, maxBytes);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string AddressFileName(const Text& address) {
    std::string a = Utf8FromGbk(address.view());
    size_t scheme = a.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = a.find_first_of("?#", start);
    std::string_view path = std::string_view(a).substr(start, end == std::string::npos ? end : end - start);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) return {};  // only a host
    std::string_view name = path.substr(path.rfind('/') + 1);
    std::string decoded = PercentDecodeBytes(name, PercentEscapes::ValidOnly);
    return IsUtf8(decoded) ? decoded : std::string(name);
}

std::string FileExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 5) return {};
    for (unsigned char c : ext)
        if (!std::isalnum(c)) return {};
    return "." + AsciiLower(ext);
}

std::string ExtensionForContentType(std::string_view contentType) {
    const std::string type = AsciiLower(TrimBlanks(contentType.substr(0, contentType.find(';'))));
    static const struct {
        const char* type;
        const char* ext;
    } kTypes[] = {
        {"video/mp4", ".mp4"},       {"audio/mp4", ".m4a"},  {"audio/x-m4a", ".m4a"},
        {"audio/mpeg", ".mp3"},      {"audio/mp3", ".mp3"},  {"video/x-flv", ".flv"},
        {"video/webm", ".webm"},     {"audio/webm", ".weba"}, {"audio/ogg", ".ogg"},
        {"video/ogg", ".ogv"},       {"audio/aac", ".aac"},  {"audio/wav", ".wav"},
        {"audio/x-wav", ".wav"},     {"video/quicktime", ".mov"}, {"video/x-ms-wmv", ".wmv"},
        {"audio/x-ms-wma", ".wma"},  {"video/mp2t", ".ts"},  {"image/jpeg", ".jpg"},
    };
    for (const auto& t : kTypes)
        if (type == t.type) return t.ext;
    return {};
}

namespace {

// The result for a file a finished run of this address saved earlier.
MediaDownloadResult AlreadyComplete(const FinishedFile& file) {
    MediaDownloadResult out;
    out.ok = out.alreadyComplete = out.resumed = true;
    out.path = file.path;
    out.bytes = file.bytes;
    return out;
}

// Opens the part file to write and returns the number of its name: with
// resume the first free name whose ".part" is there, else the first free
// name at all. With resume and no part left, a finished file of this
// address ends the search: `earlier` gets it. 0 when no part was
// opened; `error` then says why, or is empty when every name was taken.
int OpenPart(const MediaDownloadRequest& r, const NamePlan& plan, const PathOf& pathOf, PartFile& part,
             std::optional<FinishedFile>& earlier, std::string& error) {
    for (int pass = r.resume ? 0 : 1; pass < 2; ++pass) {
        if (pass == 1 && r.resume) {
            earlier = FinishedEarlier(r, plan, pathOf);
            if (earlier) return 0;
        }
        for (int n = 1; n <= kMaxNumber; ++n) {
            const std::string final = pathOf(plan.Name(n, plan.ext));
            if (Exists(final)) continue;
            if (pass == 0 && !Exists(final + ".part")) continue;
            if (part.Open(final + ".part", kFileMode, error)) return n;
            if (!error.empty()) return 0;
        }
    }
    return 0;
}

// Moves the complete part into place under the first free name from
// `number` on (the extension from the Content-Type when the name has none).
bool Commit(const NamePlan& plan, const PathOf& pathOf, int number, Download& d, MediaDownloadResult& out) {
    PartFile& done = d.part();
    std::string ext = plan.ext;
    if (ext.empty()) ext = ExtensionForContentType(d.contentType());
    for (int n = number; n <= kMaxNumber; ++n) {
        const std::string finalPath = pathOf(plan.Name(n, ext));
        if (done.MoveTo(finalPath, PartFile::Existing::Keep)) {
            out.ok = true;
            out.path = finalPath;
            out.bytes = done.have();
            return true;
        }
        if (errno != EEXIST) break;
    }
    out.error = "cannot move " + done.path() + " into place: " + std::strerror(errno);
    return false;
}

// After a failure: a part that holds nothing goes; one that holds bytes
// stays for a resume, and the error says where they are.
void KeepOrDropPart(Download& d, MediaDownloadResult& out) {
    PartFile& done = d.part();
    // What the part really holds, which after a failed write may be less
    // than what arrived.
    const uint64_t kept = done.OnDisk();
    if (kept == 0) {
        unlink(done.path().c_str());
        out.resumed = false;
        return;
    }
    out.partPath = done.path();
    out.partBytes = kept;
    if (d.brokenOff())
        out.error += " after " + SizeText(kept) + "; run again with --continue to resume";
    else
        out.error += "; the " + SizeText(kept) + " saved so far stay in " + done.path();
}

}  // namespace

MediaDownloadResult DownloadMedia(const MediaDownloadRequest& r) {
    MediaDownloadResult out;
    std::optional<CrackedUrl> url = CrackUrl(r.address, PathlessQuery::Kept);
    if (!url) {
        out.error = "not an http or https address";
        return out;
    }
    const NamePlan plan = PlanName(r);
    const std::string folder = r.folder.empty() ? "." : r.folder;
    const PathOf pathOf = [&folder](const std::string& name) { return folder + "/" + name; };

    PartFile part;
    std::optional<FinishedFile> earlier;
    const int number = OpenPart(r, plan, pathOf, part, earlier, out.error);
    if (earlier) return AlreadyComplete(*earlier);
    if (!number) {
        if (out.error.empty()) out.error = "no free file name for " + plan.Name(1, plan.ext) + " in " + folder;
        return out;
    }

    Download d(r, *url, part, folder);
    if (d.Run(out) && Commit(plan, pathOf, number, d, out)) return out;
    KeepOrDropPart(d, out);
    return out;
}

}  // namespace velmo
