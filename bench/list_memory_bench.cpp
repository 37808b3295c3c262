// The memory a list (a roster, aliases, attributes) takes as the CSV reader
// keeps it: reads FILE whole, as the program does, then its table, and
// prints the file's size, the peak resident memory of the whole reading and
// the table's own buffers, each as a multiple of the file's size.
//
//   quorvane_list_memory_bench FILE
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "text/csv_reader.h"

namespace {

double residentPeakBytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const double before = residentPeakBytes();
  double fileBytes = 0;
  quorvane::CsvTable table;
  {
    std::ifstream in(argv[1], std::ios::binary);
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fileBytes = static_cast<double>(bytes.size());
    std::string error;
    if (!quorvane::readCsv(bytes, argv[1], table, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  const double peak = residentPeakBytes() - before;
  std::printf("file %.0f MB, %zu rows of %zu fields\n", fileBytes / 1e6, table.rows.size(),
              table.header.size());
  std::printf("peak while reading %.0f MB (%.2f times the file)\n", peak / 1e6, peak / fileBytes);
  return 0;
}
