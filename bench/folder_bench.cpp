// What the file system alone allows a batch run in one folder.
//
//   quorvane_folder_bench FOLDER RUNS THREADS [--no-sync]
//
// Does, for RUNS classrooms spread over THREADS threads, exactly the file
// operations a command-line run of a 30-person classroom makes for its seven
// results, and nothing else: each result is created under a temporary name
// in FOLDER, written in one piece of a classroom result's size, synced
// (unless --no-sync), renamed onto its name, and once a classroom's seven are
// renamed the folder is synced. No formatting, no reading. Every name is
// replaced, as a repeated batch replaces its results. Prints the wall time
// in seconds; bench/batch_bench.sh runs it at 1 and at all processors and
// sets the figure beside the program's own. Figures only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The sizes of a seeded 30-person classroom's results with statistics and
// matrices, the order a run commits them in.
constexpr std::array<std::size_t, 7> kResultSizes = {11204, 4551, 2111, 261, 1471, 712, 71107};

struct Options {
  std::string folder;
  int runs = 0;
  int threads = 0;
  bool sync = true;
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// One classroom's seven results, replaced as a run replaces them: all
// written and synced, then renamed one after the other, then the folder.
bool replaceClassroom(const Options& options, int run, const std::string& bytes) {
  std::array<int, kResultSizes.size()> fds{};
  std::array<std::string, kResultSizes.size()> temporary, result;
  for (std::size_t f = 0; f < kResultSizes.size(); ++f) {
    const std::string stem =
        options.folder + "/class" + std::to_string(run) + "_" + std::to_string(f);
    result[f] = stem + ".txt";
    temporary[f] = options.folder + "/.class" + std::to_string(run) + "_" + std::to_string(f) +
                   ".txt." + std::to_string(::getpid()) + ".partial";
    fds[f] = ::open(temporary[f].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fds[f] < 0 || !writeAll(fds[f], bytes.data(), kResultSizes[f])) return false;
  }
  for (int fd : fds) {
    if (options.sync && ::fsync(fd) != 0) return false;
    ::close(fd);
  }
  for (std::size_t f = 0; f < kResultSizes.size(); ++f) {
    if (::rename(temporary[f].c_str(), result[f].c_str()) != 0) return false;
  }
  if (options.sync) {
    const int folder = ::open(options.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--no-sync")) {
    std::fprintf(stderr, "usage: %s FOLDER RUNS THREADS [--no-sync]\n", argv[0]);
    return 2;
  }
  Options options{argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argc != 5};
  if (options.runs < 1 || options.threads < 1) {
    std::fprintf(stderr, "%s: RUNS and THREADS must be at least 1\n", argv[0]);
    return 2;
  }
  const std::string bytes(kResultSizes.back(), 'x');
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < options.threads; ++t) {
    threads.emplace_back([&] {
      for (int run = next++; run < options.runs; run = next++) {
        if (!replaceClassroom(options, run, bytes)) failed = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (failed) {
    std::perror("quorvane_folder_bench");
    return 1;
  }
  std::printf("%.3f\n", took.count());
  return 0;
}
