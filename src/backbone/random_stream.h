// random_stream: the random numbers of the analyses, the same on every
// platform, compiler and thread count.
//
// Owns one generator, xoshiro256** (Blackman and Vigna), seeded through
// splitmix64 from a seed and a stream index: each randomised sample or split
// draws from a stream of its own, so what it gets does not depend on the
// order the streams are used in or on the thread that uses them. Integer
// operations only; it cannot fail.
#pragma once

#include <cstdint>

namespace quorvane {

// splitmix64's output function: a bijection of 64-bit words that spreads
// every input bit over the whole word.
inline std::uint64_t mixBits(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

class RandomStream {
 public:
  // The state comes from splitmix64 started at a key made of the seed and the
  // stream's index.
  RandomStream(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t key = mixBits(seed) ^ mixBits(stream + 0x632be59bd9b4e019ULL);
    for (std::uint64_t& word : state_) {
      key += 0x9e3779b97f4a7c15ULL;
      word = mixBits(key);
    }
  }

  std::uint64_t next() {
    const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotate(state_[3], 45);
    return result;
  }

  // Uniform on 0..bound-1 (bound >= 1), without bias: draws falling in the
  // incomplete last block of 2^64 are drawn again.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = (std::uint64_t{0} - bound) % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t draw = next();
      if (draw >= limit) return draw % bound;
    }
  }

 private:
  static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

}  // namespace quorvane
