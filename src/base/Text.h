// The program's three value kinds: Text (GBK bytes, never a zero byte),
// Bytes (any bytes) and ValueList. They are distinct types so that turning
// raw bytes into text always goes through an explicit ToText.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A GBK byte string without zero bytes. Building one from bytes that hold a
// zero byte keeps only what comes before it, so the invariant always holds.
class Text {
public:
    Text() = default;
    Text(const char* s) : s_(s ? s : "") {}
    Text(std::string_view s) : s_(s.substr(0, s.find('\0'))) {}
    Text(const std::string& s) : Text(std::string_view(s)) {}
    Text(std::string&& s) : s_(std::move(s)) { Cut(); }

    const std::string& str() const { return s_; }
    std::string_view view() const { return s_; }
    const char* c_str() const { return s_.c_str(); }
    const char* data() const { return s_.data(); }
    int size() const { return static_cast<int>(s_.size()); }
    bool empty() const { return s_.empty(); }
    unsigned char at(int i0) const { return static_cast<unsigned char>(s_[static_cast<size_t>(i0)]); }

    Text& operator+=(const Text& o) { s_ += o.s_; return *this; }
    friend Text operator+(Text a, const Text& b) { a += b; return a; }
    friend bool operator==(const Text& a, const Text& b) { return a.s_ == b.s_; }
    friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
        return a.s_.compare(b.s_) <=> 0;
    }

private:
    void Cut() {
        auto z = s_.find('\0');
        if (z != std::string::npos) s_.resize(z);
    }
    std::string s_;
};

// A byte sequence that may hold zero bytes.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string s) : b_(std::move(s)) {}
    Bytes(const void* p, size_t n) : b_(static_cast<const char*>(p), n) {}

    const std::string& str() const { return b_; }
    std::string& raw() { return b_; }
    std::string_view view() const { return b_; }
    const char* data() const { return b_.data(); }
    size_t size() const { return b_.size(); }
    bool empty() const { return b_.empty(); }
    void append(const void* p, size_t n) { b_.append(static_cast<const char*>(p), n); }

    friend bool operator==(const Bytes& a, const Bytes& b) { return a.b_ == b.b_; }

private:
    std::string b_;
};

// An ordered list. Rules speak of items 1..count; the code indexes from 0.
template <class T>
using ValueList = std::vector<T>;

}  // namespace velmo
