// FuzzInput: reads a fuzzer's bytes as a sequence of small choices (a byte, a number in a range, a short
// text), so that a harness can drive a sequence of calls from one input. When the bytes run out every read
// answers its smallest value, so every input is a complete, deterministic run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  // A number from 0 to n - 1 (n >= 1).
  size_t below(size_t n) { return n <= 256 ? byte() % n : ((size_t{byte()} << 8) | byte()) % n; }
  bool flag() { return byte() & 1; }
  int32_t int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return static_cast<int32_t>(v);
  }
  // A text of up to maxBytes raw bytes (its length comes first).
  std::string text(size_t maxBytes) {
    const size_t n = below(maxBytes + 1);
    std::string out;
    for (size_t i = 0; i < n && !empty(); ++i) out += static_cast<char>(byte());
    return out;
  }
  // One of the given texts, or (one time in eight) a raw text.
  std::string oneOf(const std::vector<std::string_view>& choices, size_t rawMaxBytes = 16) {
    const size_t k = below(choices.size() + 1);
    if (k == choices.size()) return (byte() & 7) == 0 ? text(rawMaxBytes) : std::string(choices[0]);
    return std::string(choices[k]);
  }
  // What is left, as one text.
  std::string rest() {
    std::string out(reinterpret_cast<const char*>(data_ + pos_), empty() ? 0 : size_ - pos_);
    pos_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace td::fuzz
