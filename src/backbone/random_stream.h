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
#include <limits>

namespace quorvane {

// splitmix64's output function: a bijection of 64-bit words that spreads
// every input bit over the whole word.
inline std::uint64_t mixBits(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The high word of a 64 x 64-bit product.
inline std::uint64_t productHigh(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint64_t>((static_cast<Wide>(a) * b) >> 64);
#else
  const std::uint64_t aLow = a & 0xffffffffULL, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xffffffffULL, bHigh = b >> 32;
  const std::uint64_t low = aLow * bLow;
  const std::uint64_t middle1 = aHigh * bLow + (low >> 32);
  const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xffffffffULL);
  return aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32);
#endif
}

// Remainders by one bound, drawn again and again, without a division: a
// sample's trades divide some 20 times each, and the divisions were a third
// of a sample's time at 3000 persons. With M = floor((2^64 - 1) / d), the
// quotient estimate floor(x M / 2^64) falls short of floor(x / d) by
// x (2^64 / d - M) / 2^64 < 1, so by at most one, which one comparison
// corrects: the remainder is exactly x mod d, as the division gives it.
struct Divisor {
  std::uint64_t bound = 1;                                               // d >= 1
  std::uint64_t reciprocal = std::numeric_limits<std::uint64_t>::max();  // M
  std::uint64_t limit = 0;                                               // 2^64 mod d

  Divisor() = default;
  explicit Divisor(std::uint64_t d)
      : bound(d),
        reciprocal(std::numeric_limits<std::uint64_t>::max() / d),
        limit((std::uint64_t{0} - d) % d) {}

  std::uint64_t remainder(std::uint64_t x) const {
    const std::uint64_t r = x - productHigh(x, reciprocal) * bound;
    return r >= bound ? r - bound : r;
  }
};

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

  // Uniform on 0..bound-1, without bias: draws falling in the incomplete
  // last block of 2^64 are drawn again. The same draws as below(d) with
  // d = bound.bound, without a division.
  std::uint64_t below(const Divisor& bound) {
    for (;;) {
      const std::uint64_t draw = next();
      if (draw >= bound.limit) return bound.remainder(draw);
    }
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
