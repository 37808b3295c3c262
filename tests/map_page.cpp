// quorvane_map_page DATA_FILE PAGE: writes the map page of a data file, its
// groups from the stand-in grouping of support/picture_from_data.h, to PAGE.
// It makes the README's picture (make map-example) and the browser check's
// pages until the run itself writes the page.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "picture/picture.h"
#include "support/picture_from_data.h"

namespace {

bool readWholeFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWholeFile(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quorvane_map_page DATA_FILE PAGE\n";
    return 2;
  }
  std::string bytes;
  if (!readWholeFile(argv[1], bytes)) {
    std::cerr << "quorvane_map_page: cannot read " << argv[1] << "\n";
    return 2;
  }
  quorvane::MapPageInput input;
  std::string error;
  std::string name = std::filesystem::path(argv[1]).filename().string();
  if (!quorvane::testing::mapPageInputFromData(name, bytes, input, error)) {
    std::cerr << "quorvane_map_page: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (!writeWholeFile(argv[2], quorvane::mapPageText(input))) {
    std::cerr << "quorvane_map_page: cannot write " << argv[2] << "\n";
    return 2;
  }
  return 0;
}
