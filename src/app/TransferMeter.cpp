// The figures of the progress window.
#include "app/TransferMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmo::app {

namespace {

// A rate told over less time than this jumps about too much to read.
constexpr double kShortestSpan = 0.5;

}  // namespace

std::string SizeText(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " 字节";
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    // 1023.96 KB would print as "1024.0 KB": switch up before rounding does.
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string DurationText(uint64_t seconds) {
    const uint64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0) return std::to_string(h) + " 小时 " + std::to_string(m) + " 分";
    if (m > 0) return std::to_string(m) + " 分 " + std::to_string(s) + " 秒";
    return std::to_string(s) + " 秒";
}

void TransferMeter::Read(double seconds, uint64_t received, uint64_t expected) {
    // A redirect starts the body over: so does the rate.
    if (received < received_) started_ = false;
    if (!started_ && received > 0) {
        started_ = true;
        firstSeconds_ = seconds;
        firstBytes_ = received;
    }
    seconds_ = seconds;
    received_ = received;
    expected_ = expected;
}

double TransferMeter::Rate() const {
    const double span = seconds_ - firstSeconds_;
    if (!started_ || span < kShortestSpan) return 0;
    return static_cast<double>(received_ - firstBytes_) / span;
}

TransferTexts TransferMeter::Texts() const {
    TransferTexts out;
    out.bytes = "已接收 " + SizeText(received_);
    if (expected_ > 0) {
        out.bytes += " / " + SizeText(expected_);
        // A server that sends more than it announced stays at 100.
        out.percent = static_cast<int>(std::min<uint64_t>(100, received_ * 100 / expected_));
    }
    const double rate = Rate();
    if (rate <= 0) return out;
    out.rate = SizeText(static_cast<uint64_t>(rate)) + "/秒";
    if (expected_ > received_) {
        const double left = static_cast<double>(expected_ - received_) / rate;
        out.rate += "，剩余 " + DurationText(static_cast<uint64_t>(std::ceil(left)));
    }
    return out;
}

}  // namespace velmo::app
