// Benchmark of the map page: for each size a generated school is laid out
// and its page made several times; printed per size are the median layout
// time, the median time of the whole page (layout included), the page's
// bytes, the number of pictures, the largest group, and the growth of the
// layout time from the previous size as an exponent: log(t2/t1) / log(N2/N1)
// (at most 2 is the promise; printed for the reader, nothing decides on it).
// A second table lays out the worst case, everyone in one group with five
// ties each, where the layout is quadratic in N.
//
//   quorvane_picture_bench [--write DIR] [N ...]    (default N: 30 300 1000 3000)
//
// With --write the page of each size is also written to DIR/school-N.html.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "support/picture_sample.h"

namespace {

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Work>
double secondsOf(Work work) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

struct Figures {
  double layout = 0, page = 0;
  std::size_t bytes = 0, pictures = 0, largest = 0;
};

Figures measure(const quorvane::MapPageInput& input, int runs) {
  Figures f;
  std::vector<double> layoutTimes, pageTimes;
  for (int run = 0; run < runs; ++run) {
    layoutTimes.push_back(secondsOf([&] {
      quorvane::MapLayout layout = quorvane::layoutMap(input);
      f.pictures = layout.pictures.size();
      for (const auto& picture : layout.pictures) {
        if (picture.kind == quorvane::PictureKind::kGroup ||
            picture.kind == quorvane::PictureKind::kWholeMap) {
          f.largest = std::max(f.largest, picture.circles.size());
        }
      }
    }));
    std::string page;
    pageTimes.push_back(secondsOf([&] { page = quorvane::mapPageText(input); }));
    f.bytes = page.size();
  }
  f.layout = medianOf(layoutTimes);
  f.page = medianOf(pageTimes);
  return f;
}

// The growth exponent from the previous row (a figure for the reader only).
struct Previous {
  std::size_t n = 0;
  double seconds = 0;
  std::string growth(std::size_t now, double spent) {
    std::string text = "-";
    if (n > 0 && seconds > 0 && spent > 0) {
      char buffer[32];
      std::snprintf(
          buffer, sizeof buffer, "%.2f",
          std::log(spent / seconds) / std::log(static_cast<double>(now) / static_cast<double>(n)));
      text = buffer;
    }
    n = now;
    seconds = spent;
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--write" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      sizes.push_back(static_cast<std::size_t>(std::strtoul(argument.c_str(), nullptr, 10)));
    }
  }
  if (sizes.empty()) sizes = {30, 300, 1000, 3000};
  std::printf("Generated schools (groups of 4 to 40, about one person in twelve in none):\n");
  std::printf("%8s %8s %12s %12s %10s %9s %9s %8s\n", "persons", "ties", "layout_ms", "page_ms",
              "bytes", "pictures", "largest", "growth");
  Previous previous;
  for (std::size_t n : sizes) {
    quorvane::MapPageInput input = quorvane::testing::generatedSchoolMapInput(n, 7);
    Figures f = measure(input, n <= 1000 ? 7 : 3);
    if (!folder.empty()) {
      std::ofstream(folder + "/school-" + std::to_string(n) + ".html", std::ios::binary)
          << quorvane::mapPageText(input);
    }
    std::printf("%8zu %8zu %12.1f %12.1f %10zu %9zu %9zu %8s\n", n, input.ties.size(),
                f.layout * 1e3, f.page * 1e3, f.bytes, f.pictures, f.largest,
                previous.growth(n, f.layout).c_str());
  }
  std::printf("\nEveryone in one group, five seeded ties per person (the layout's worst case):\n");
  std::printf("%8s %8s %12s %12s %8s\n", "persons", "ties", "layout_ms", "page_ms", "growth");
  previous = Previous();
  for (std::size_t n : {125u, 250u, 500u, 1000u}) {
    quorvane::MapPageInput input;
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < n; ++i) {
      quorvane::MapPerson p;
      p.name = "Person " + std::to_string(i + 1);
      p.nominations = static_cast<std::int32_t>(i % 23);
      p.group = 1;
      input.persons.push_back(p);
      for (std::int32_t k = 0; k < 5; ++k) {
        state = state * 1103515245u + 12345u;
        std::size_t other = (state >> 8) % n;
        if (other != i) {
          input.ties.push_back(
              {static_cast<std::int32_t>(i), static_cast<std::int32_t>(other), 1 + k, true});
        }
      }
    }
    Figures f = measure(input, 3);
    std::printf("%8zu %8zu %12.1f %12.1f %8s\n", n, input.ties.size(), f.layout * 1e3, f.page * 1e3,
                previous.growth(n, f.layout).c_str());
  }
  return 0;
}
