// AMF0 reading of an FLV's onMetaData and the fetch of the file's start.
#include "player/engines/FlvMetadata.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/HttpTransport.h"

namespace velmo::player {

namespace {

// A bounded AMF0 reader: every read checks the bytes left, and nesting is
// limited so a hostile file cannot run it out of stack.
class Amf0 {
public:
    explicit Amf0(std::string_view b) : b_(b) {}
    bool ok() const { return ok_; }

    uint32_t U(int n) {
        if (!Need(n)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b_[pos_++]);
        return v;
    }
    double Number() {
        if (!Need(8)) return 0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | static_cast<unsigned char>(b_[pos_++]);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string String(size_t n) {
        if (!Need(n)) return {};
        std::string s(b_.substr(pos_, n));
        pos_ += n;
        return s;
    }

    // Reads one value; numbers, the keyframe table and the duration are kept
    // through `sink`, everything else is skipped.
    void Value(FlvMetadata& m, const std::string& key, int depth, bool inKeyframes) {
        if (depth > 16) { ok_ = false; return; }
        int type = static_cast<int>(U(1));
        switch (type) {
        case 0: {  // number
            double d = Number();
            if (depth == 1 && key == "duration" && Usable(d)) m.duration = d;
            break;
        }
        case 1: U(1); break;                              // boolean
        case 2: String(U(2)); break;                      // string
        case 3: Properties(m, depth + 1, key == "keyframes" && depth == 1); break;  // object
        case 5: case 6: break;                            // null, undefined
        case 8: U(4); Properties(m, depth + 1, key == "keyframes" && depth == 1); break;  // ECMA array
        case 10: {                                        // strict array
            uint32_t n = U(4);
            bool keep = inKeyframes && key == "filepositions";
            for (uint32_t i = 0; i < n && ok_; ++i) {
                if (keep && pos_ < b_.size() && b_[pos_] == 0) {
                    U(1);
                    // A hostile file's NaN, infinity or negative offset would
                    // end up in a "?start=" address: it is left out.
                    double d = Number();
                    if (ok_ && Usable(d)) m.filepositions.push_back(d);
                } else {
                    Value(m, std::string(), depth + 1, false);
                }
            }
            break;
        }
        case 11: Number(); U(2); break;                   // date
        case 12: String(U(4)); break;                     // long string
        default: ok_ = false; break;
        }
    }

    void Properties(FlvMetadata& m, int depth, bool inKeyframes) {
        while (ok_) {
            std::string name = String(U(2));
            if (name.empty() && pos_ < b_.size() && b_[pos_] == 9) {
                ++pos_;
                return;
            }
            Value(m, name, depth, inKeyframes);
        }
    }

private:
    // A time or a byte position: finite and not negative.
    static bool Usable(double d) { return std::isfinite(d) && d >= 0; }

    bool Need(size_t n) {
        if (!ok_ || b_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::string_view b_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<FlvMetadata> ParseFlvMetadata(std::string_view head) {
    if (head.size() < 9 || head.substr(0, 3) != "FLV") return std::nullopt;
    Amf0 r(head);
    r.String(5);
    uint32_t headerSize = r.U(4);
    if (!r.ok() || headerSize < 9 || headerSize > head.size()) return std::nullopt;
    Amf0 tag(head.substr(headerSize));
    tag.U(4);  // previous tag size
    if (tag.U(1) != 18) return std::nullopt;  // script data
    uint32_t size = tag.U(3);
    tag.U(4);  // timestamp
    tag.U(3);  // stream id
    if (!tag.ok() || head.size() - headerSize < 15 + size) return std::nullopt;
    Amf0 body(head.substr(headerSize + 15, size));
    if (body.U(1) != 2 || body.String(body.U(2)) != "onMetaData") return std::nullopt;
    FlvMetadata m;
    body.Value(m, std::string(), 0, false);
    if (!body.ok()) return std::nullopt;
    return m;
}

std::optional<FlvMetadata> FetchFlvMetadata(const std::string& url) {
    HttpRequest req;
    std::string_view u = url;
    if (u.rfind("http://", 0) == 0) {
        u.remove_prefix(7);
    } else if (u.rfind("https://", 0) == 0) {
        req.https = true;
        u.remove_prefix(8);
    } else {
        return std::nullopt;
    }
    size_t slash = u.find_first_of("/?");
    std::string_view authority = u.substr(0, slash);
    req.path = slash == std::string_view::npos ? "/" : std::string(u.substr(slash));
    if (req.path.front() != '/') req.path.insert(0, "/");
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        req.host = std::string(authority.substr(0, colon));
        req.port = std::atoi(std::string(authority.substr(colon + 1)).c_str());
    } else {
        req.host = std::string(authority);
    }
    if (req.host.empty()) return std::nullopt;
    req.headers = "Range: bytes=0-" + std::to_string(kFlvMetadataBytes - 1);
    req.maxBodyBytes = kFlvMetadataBytes;
    req.timeouts = {5000, 5000, 5000, 5000};
    HttpResponse resp = HttpPerform(req);
    if (resp.failure != HttpFailure::None || (resp.status != 200 && resp.status != 206)) return std::nullopt;
    return ParseFlvMetadata(resp.body);
}

}  // namespace velmo::player
