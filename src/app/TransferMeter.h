// What the progress window of a transfer says: the bytes so far (of how many,
// when the length is known), the share done, the rate and the time left,
// worked out from readings of the transfer's figures over time.
#pragma once

#include <cstdint>
#include <string>

namespace velmo::app {

// The lines of the progress window, UTF-8.
struct TransferTexts {
    std::string bytes;  // "已接收 1.5 MB / 30.0 MB"
    int percent = -1;   // 0..100; -1 when the length is not known
    std::string rate;   // "3.0 MB/秒，剩余 9 秒"; empty until a rate can be told
};

// "512 字节", "1.5 KB", "30.0 MB", "2.0 GB" (units of 1024).
std::string SizeText(uint64_t bytes);
// "9 秒", "2 分 5 秒", "1 小时 3 分".
std::string DurationText(uint64_t seconds);

class TransferMeter {
public:
    // A reading of the transfer's figures, `seconds` after it began;
    // expected 0 means the length is not known.
    void Read(double seconds, uint64_t received, uint64_t expected);
    TransferTexts Texts() const;
    // Bytes per second since the first byte came; 0 while it cannot be told.
    double Rate() const;

private:
    // The rate counts from the first reading with bytes in it, so the wait
    // for the answer does not drag it down.
    bool started_ = false;
    double firstSeconds_ = 0;
    uint64_t firstBytes_ = 0;
    double seconds_ = 0;
    uint64_t received_ = 0;
    uint64_t expected_ = 0;
};

}  // namespace velmo::app
