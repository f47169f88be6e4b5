// The streamed media download: name, ".part" file, Range resume, rename.
#include "net/MediaDownload.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/ClientSupport.h"
#include "base/CodePage.h"
#include "platform/HttpTransport.h"

namespace velmo {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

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

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t bad = 0;
        size_t n = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i, &bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The value of the first header line with this name in a raw header block.
std::optional<std::string> HeaderValue(std::string_view block, std::string_view name) {
    size_t pos = block.find("\r\n");  // past the status line
    while (pos != std::string_view::npos && pos + 2 < block.size()) {
        size_t start = pos + 2;
        size_t end = block.find("\r\n", start);
        std::string_view line = block.substr(start, end == std::string_view::npos ? end : end - start);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos && Lower(line.substr(0, colon)) == Lower(name)) {
            std::string_view v = line.substr(colon + 1);
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
            return std::string(v);
        }
        pos = end;
    }
    return std::nullopt;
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
    if (Lower(v.substr(0, 6)) != "bytes ") return std::nullopt;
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

// Renames without ever replacing a file that is there; false with errno
// EEXIST when the name is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on a taken name too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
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
        Lower(std::string_view(title).substr(title.size() - plan.ext.size())) == plan.ext)
        title.resize(title.size() - plan.ext.size());
    plan.stem = SafeFileName(title);
    if (plan.stem.empty())
        plan.stem = SafeFileName(std::string_view(fromAddress).substr(0, fromAddress.size() - plan.ext.size()));
    if (plan.stem.empty()) plan.stem = "download";
    return plan;
}

// One download in progress: the ".part" file we hold locked and what the
// response said about it.
class PartFile {
public:
    ~PartFile() {
        if (fd_ >= 0) close(fd_);
    }

    // Opens and locks folder/name for writing; false when the name cannot be
    // used (a link or no regular file there, or another run holds it).
    // `error` is set only when the folder itself refuses the file.
    bool Open(const std::string& path, std::string& error) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno != ELOOP) error = "cannot create " + path + ": " + std::strerror(errno);
            return false;
        }
        struct stat st{};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        fd_ = fd;
        path_ = path;
        have_ = static_cast<uint64_t>(st.st_size);
        return true;
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // The bytes the file holds, those still in the buffer included.
    uint64_t have() const { return have_; }

    // Appends through a buffer: the network hands over pieces of a few
    // KiB, the disk is written a MiB at a time.
    bool Write(std::string_view piece) {
        have_ += piece.size();
        if (buffer_.size() + piece.size() > kBuffer && !Flush()) return false;
        if (piece.size() >= kBuffer) return WriteAll(fd_, piece.data(), piece.size());
        buffer_.append(piece);
        return true;
    }

    bool Flush() {
        bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool Truncate() {
        have_ = 0;
        buffer_.clear();
        return ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0;
    }

    void Reserve() { buffer_.reserve(kBuffer); }

private:
    static constexpr size_t kBuffer = 1 << 20;
    int fd_ = -1;
    std::string path_;
    uint64_t have_ = 0;
    std::string buffer_;
};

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
    std::string decoded = PercentDecoded(name);
    return IsValidUtf8(decoded) ? decoded : std::string(name);
}

std::string FileExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 5) return {};
    for (unsigned char c : ext)
        if (!std::isalnum(c)) return {};
    return "." + Lower(ext);
}

std::string ExtensionForContentType(std::string_view contentType) {
    std::string type = Lower(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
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

MediaDownloadResult DownloadMedia(const MediaDownloadRequest& r) {
    MediaDownloadResult out;
    std::optional<CrackedUrl> url = CrackUrl(r.address, PathlessQuery::Kept);
    if (!url) {
        out.error = "not an http or https address";
        return out;
    }
    const NamePlan plan = PlanName(r);
    const std::string folder = r.folder.empty() ? "." : r.folder;
    auto pathOf = [&](const std::string& name) { return folder + "/" + name; };

    // The file to write: with resume the first free name whose ".part" is
    // there, else the first free name at all.
    PartFile part;
    int number = 0;
    for (int pass = r.resume ? 0 : 1; pass < 2 && !number; ++pass) {
        for (int n = 1; n <= kMaxNumber; ++n) {
            const std::string final = pathOf(plan.Name(n, plan.ext));
            if (Exists(final)) continue;
            if (pass == 0 && !Exists(final + ".part")) continue;
            if (part.Open(final + ".part", out.error)) {
                number = n;
                break;
            }
            if (!out.error.empty()) return out;
        }
    }
    if (!number) {
        out.error = "no free file name for " + plan.Name(1, plan.ext) + " in " + folder;
        return out;
    }
    if (!r.resume && !part.Truncate()) {
        out.error = "cannot write " + part.path() + ": " + std::strerror(errno);
        return out;
    }
    const uint64_t offset = part.have();

    HttpRequest req;
    req.https = url->https;
    req.host = url->host;
    req.port = url->port;
    req.path = url->path;
    req.timeouts = {0, 60000, 30000, 30000};  // the page clients' own limits
    req.cookies = ProcessCookieStore();
    if (offset > 0) req.headers = "Range: bytes=" + std::to_string(offset) + "-";

    bool begun = false, discard = false;
    std::optional<uint64_t> total;
    std::string refusal;
    // Checks the response head before its first byte lands in the file.
    auto begin = [&](const HttpResponse& head) {
        begun = true;
        std::optional<uint64_t> length;
        if (auto v = HeaderValue(head.headers, "Content-Length")) length = ParseCount(*v);
        if (head.status == 200) {
            if (offset > 0 && !part.Truncate()) {
                refusal = "cannot write " + part.path() + ": " + std::strerror(errno);
                return false;
            }
            out.resumed = false;
            total = length;
            return true;
        }
        auto range = ParseContentRange(HeaderValue(head.headers, "Content-Range").value_or(""));
        if (head.status == 206) {
            if (!range || !range->first || *range->first != offset) {
                refusal = "the server sent a part that does not continue the " + SizeText(offset) +
                          " already saved (Content-Range: " +
                          HeaderValue(head.headers, "Content-Range").value_or("none") + ")";
                return false;
            }
            if (lseek(part.fd(), static_cast<off_t>(offset), SEEK_SET) < 0) {
                refusal = "cannot write " + part.path() + ": " + std::strerror(errno);
                return false;
            }
            out.resumed = offset > 0;
            total = range->total ? range->total : length ? std::optional(offset + *length) : std::nullopt;
            return true;
        }
        // Asked for what lies past the end: the saved part is the whole file.
        if (head.status == 416 && offset > 0 && range && !range->first && range->total == offset) {
            out.resumed = true;
            total = offset;
            discard = true;
            return true;
        }
        refusal = "the server answered " + std::to_string(head.status) + " instead of the file";
        return false;
    };
    req.bodySink = [&](const HttpResponse& head, std::string_view piece) {
        if (!begun && !begin(head)) return false;
        if (discard) return true;
        if (!part.Write(piece)) {
            refusal = "cannot write " + part.path() + ": " + std::strerror(errno);
            return false;
        }
        if (r.progress) r.progress(part.have(), total);
        return true;
    };
    if (r.progress) r.progress(offset, std::nullopt);
    part.Reserve();

    HttpResponse resp = HttpPerform(req);
    bool ok = resp.failure == HttpFailure::None && (begun || begin(resp));

    // What the buffer holds goes to the file whatever happened: a broken-off
    // transfer keeps every byte that arrived, for a resume.
    if (!part.Flush() && ok) {
        ok = false;
        refusal = "cannot write " + part.path() + ": " + std::strerror(errno);
    }
    std::string finalPath;
    if (ok) {
        // Complete: to disk, then into place under the first free name.
        if (fsync(part.fd()) != 0) {
            ok = false;
            refusal = "cannot write " + part.path() + ": " + std::strerror(errno);
        }
    }
    if (ok) {
        std::string ext = plan.ext;
        if (ext.empty()) ext = ExtensionForContentType(HeaderValue(resp.headers, "Content-Type").value_or(""));
        ok = false;
        for (int n = number; n <= kMaxNumber && !ok; ++n) {
            finalPath = pathOf(plan.Name(n, ext));
            if (RenameNoReplace(part.path(), finalPath)) ok = true;
            else if (errno != EEXIST) break;
        }
        if (!ok) refusal = "cannot move " + part.path() + " into place: " + std::strerror(errno);
    }
    if (ok) {
        out.ok = true;
        out.path = finalPath;
        out.bytes = part.have();
        return out;
    }

    if (!refusal.empty()) out.error = refusal;
    else out.error = "the download failed: " + (resp.error.empty() ? std::string("no response") : resp.error);
    if (part.have() == 0) {
        unlink(part.path().c_str());
    } else {
        out.partPath = part.path();
        if (begun && refusal.empty())
            out.error += " after " + SizeText(part.have()) + "; run again with --continue to resume";
        else
            out.error += "; the " + SizeText(part.have()) + " saved so far stay in " + part.path();
    }
    return out;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace velmo
