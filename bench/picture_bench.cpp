// Benchmark of the map page: for each size a generated school is laid out
// and its page made several times; printed per size are the median layout
// time, the median time of the whole page (layout included), the page's
// bytes, the number of pictures and the largest group.
//
//   quorvane_picture_bench [--write DIR] [N ...]    (default N: 30 300 1000 3000)
//
// With --write the page of each size is also written to DIR/school-N.html.
#include <algorithm>
#include <chrono>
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
  std::printf("%8s %8s %12s %12s %10s %9s %9s\n", "persons", "ties", "layout_ms", "page_ms",
              "bytes", "pictures", "largest");
  for (std::size_t n : sizes) {
    quorvane::MapPageInput input = quorvane::testing::generatedSchoolMapInput(n, 7);
    int runs = n <= 1000 ? 7 : 3;
    std::vector<double> layoutTimes, pageTimes;
    std::size_t bytes = 0, pictures = 0, largest = 0;
    for (int run = 0; run < runs; ++run) {
      layoutTimes.push_back(secondsOf([&] {
        quorvane::MapLayout layout = quorvane::layoutMap(input);
        pictures = layout.pictures.size();
        for (const auto& picture : layout.pictures) {
          if (picture.kind == quorvane::PictureKind::kGroup ||
              picture.kind == quorvane::PictureKind::kWholeMap) {
            largest = std::max(largest, picture.circles.size());
          }
        }
      }));
      std::string page;
      pageTimes.push_back(secondsOf([&] { page = quorvane::mapPageText(input); }));
      bytes = page.size();
      if (run == 0 && !folder.empty()) {
        std::ofstream(folder + "/school-" + std::to_string(n) + ".html", std::ios::binary) << page;
      }
    }
    std::printf("%8zu %8zu %12.1f %12.1f %10zu %9zu %9zu\n", n, input.ties.size(),
                medianOf(layoutTimes) * 1e3, medianOf(pageTimes) * 1e3, bytes, pictures, largest);
  }
  return 0;
}
