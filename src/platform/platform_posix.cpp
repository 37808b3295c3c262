// The POSIX platform: files through open/read/write, the console through the
// standard descriptors, a terminal in key-at-a-time mode while keys are read.
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_shared.h"
#include "threads/worker_pool.h"

namespace quorvane {
namespace {

// The limit of the process's address space (ulimit -v), or 0 for none.
std::uint64_t addressSpaceLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::string systemReason(int error) {
  return std::strerror(error);
}

// Writes every byte, or returns false with the system's reason (in reason,
// unless null: a console that has gone away is not reported).
bool writeAll(int fd, const char* data, std::size_t size, std::string* reason) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (reason != nullptr) *reason = systemReason(done == 0 ? EIO : errno);
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

class PosixWritable : public WritableHandle {
 public:
  explicit PosixWritable(int fd) : fd_(fd) {}
  ~PosixWritable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    return writeAll(fd_, data, size, &reason);
  }
  bool close(std::string& reason) override {
    if (::close(std::exchange(fd_, -1)) == 0) return true;
    reason = systemReason(errno);
    return false;
  }

 private:
  int fd_;
};

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{true, static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Async-signal-safe: unlink only.
void unlinkPath(const char* path) {
  ::unlink(path);
}

std::string folderPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The end of the chain of symbolic links that starts at name (name itself
// when it is no link); a chain too long or broken ends where it ends.
std::string followLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = !next.empty() && next[0] == '/' ? next : folderPart(path) + next;
  }
  return path;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the rename has happened anyway.
  ::fsync(fd);
  ::close(fd);
}

// A lock on a folder (flock on the folder itself, which every path to it
// opens as the same file), given back by closing it.
class FolderLock : public HeldLock {
 public:
  explicit FolderLock(int fd) : fd_(fd) {}
  ~FolderLock() override { ::close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

std::unique_ptr<HeldLock> lockFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FolderLock>(fd);
}

// ---- Replaced versions ----------------------------------------------------
//
// The rename that commits a result frees the version it replaces, and that
// takes the system a while: it gives back the file's pages and disk blocks,
// and on a disk that discards freed blocks it waits for the disk (at 1000
// persons about a third of a run). So every old version, of any size, is
// held open across the rename and let go by threads of their own, side by
// side and while the run goes on; the program's end waits for them. Only
// versions of a megabyte or more were held at first, on two threads: then a
// batch of 60 schools of 300 on 15 threads waited 319 ms inside rename() for
// the discards of the small ones (of the workers' 3 s). There are as many
// threads as processors, the most jobs a batch runs at once by default, as
// each job may have a version waiting; they start only when all are busy.

class ReplacedVersions {
 public:
  ReplacedVersions() = default;
  ~ReplacedVersions() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    closers_.join();
  }
  ReplacedVersions(const ReplacedVersions&) = delete;
  ReplacedVersions& operator=(const ReplacedVersions&) = delete;

  // Closes fd soon, or at once when many wait already or no thread can run.
  void letGo(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_.size() < kMaxWaiting && (idle_ > waiting_.size() || startThread())) {
      waiting_.push_back(fd);
      lock.unlock();
      changed_.notify_one();
      return;
    }
    lock.unlock();
    ::close(fd);
  }

 private:
  // With the lock held: true when a thread is there to take the next one.
  bool startThread() {
    if (closers_.threadCount() < threadLimit() && closers_.startThread()) return true;
    return closers_.threadCount() > 0;
  }

  void closeWaiting() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      --idle_;
      if (waiting_.empty()) return;
      const int fd = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      ::close(fd);
      lock.lock();
    }
  }

  static std::size_t threadLimit() {
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
  }
  // Held descriptors count against the process's limit (often 1024).
  static constexpr std::size_t kMaxWaiting = 256;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> waiting_;
  std::size_t idle_ = 0;  // threads waiting for a version to let go
  bool stopping_ = false;
  WorkerPool closers_{[this] { closeWaiting(); }};
};

// A new version of a regular file, written under a temporary name beside
// it and renamed onto it at the commit.
class PosixReplacement : public WritableHandle {
 public:
  PosixReplacement(int fd, std::string temporary, std::string destination,
                   ReplacedVersions& replacedVersions)
      : fd_(fd),
        temporary_(std::move(temporary)),
        destination_(std::move(destination)),
        slot_(holdForCleanup(temporary_)),
        replacedVersions_(replacedVersions) {
    holdOldVersion();
  }
  ~PosixReplacement() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
    releaseCleanup(slot_);
    if (replaced_ >= 0) ::close(replaced_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    if (!failure_.empty()) {
      reason = failure_;
      return false;
    }
    if (written_ + size > droppedTo_) dropOldVersionsPages(written_ + size);
    if (!writeAll(fd_, data, size, &reason)) {
      giveBackSpace(reason);
      return false;
    }
    written_ += size;
    if (early_ && written_ - startedToDisk_ >= kWritebackStep) startWriteback();
    return true;
  }
  // Without a sync nothing is sent to the disk early: the system's own
  // writeback takes the bytes when it likes. Sent early, they were throttled
  // by the disk's write limiter inside sync_file_range, which in a batch of
  // 60 schools of 300 on 15 threads cost 134 ms of the workers' 3 s.
  void expectSync(bool sync) override {
    early_ = sync;
#ifdef __linux__
    if (replaced_ >= 0 && holdsOnlyWrittenPages(replaced_, sync)) droppedTo_ = 0;
#endif
  }
  // The descriptor stays open for the sync at the commit; the bytes start
  // on their way to the disk now.
  bool close(std::string&) override {
    if (early_) startWriteback();
    return true;
  }
  bool finish(bool sync, std::string& reason) override {
    if (sync && ::fsync(fd_) != 0) return fail(reason);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(reason);
    return true;
  }
  bool commit(bool, std::string& reason) override {
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) return fail(reason);
    committed_ = true;
    releaseCleanup(slot_);
    slot_ = -1;
    if (replaced_ >= 0) replacedVersions_.letGo(std::exchange(replaced_, -1));
    return true;
  }
  std::string destination() const override {
    return destination_;
  }

 private:
  bool fail(std::string& reason) {
    reason = systemReason(errno);
    return false;
  }

  // A file that failed is never committed: its bytes are given back to the
  // disk at once (a full disk then has room for the files that follow), and
  // no later write is tried, which could leave a file with a gap.
  void giveBackSpace(const std::string& reason) {
    failure_ = reason;
    while (::ftruncate(fd_, 0) != 0 && errno == EINTR) {
    }
  }

  // Keeps the version the rename will replace open from now on, when it is
  // a regular file that the rename would otherwise free at once.
  void holdOldVersion() {
    const int fd = ::open(destination_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
      replaced_ = fd;
      return;
    }
    ::close(fd);
  }

  // The old version's bytes stay on the disk, and readable, until the
  // rename; only the copies the system keeps of them in memory go, a step
  // ahead of the new version's bytes, which then take the pages just given
  // back instead of free memory the system must first prepare. Held to the
  // end, the 5.7 GB of a school of 10000 made the run take 11 to 15 s
  // instead of 4.6 to 6 s when the machine had free memory, nearly all of
  // the difference spent preparing fresh pages. Dropped all at once before
  // the writing, the pages lay free too long to be the ones taken again:
  // preparing pages then took a third of a run. Pages not yet on the disk
  // are kept: dropping them would first write out bytes about to be freed.
  void dropOldVersionsPages(std::size_t end) {
#ifdef __linux__
    ::posix_fadvise(replaced_, static_cast<off_t>(droppedTo_),
                    static_cast<off_t>(end + kDropStep - droppedTo_), POSIX_FADV_DONTNEED);
#endif
    droppedTo_ = end + kDropStep;
  }

#ifdef __linux__
  // Whether none of the file's pages in memory wait to be written. The
  // system tells since Linux 6.5; before, a run that syncs guesses that the
  // results it replaces were synced too.
  static bool holdsOnlyWrittenPages(int fd, bool sync) {
    struct {
      std::uint64_t offset = 0;
      std::uint64_t length = 0;  // to the end of the file
    } range;
    struct {
      std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
    } pages{};
#if defined(SYS_cachestat)
    constexpr long kCachestat = SYS_cachestat;
#elif defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__riscv)
    constexpr long kCachestat = 451;  // not yet named by this system's headers
#else
    constexpr long kCachestat = -1;
#endif
    if (kCachestat < 0 || ::syscall(kCachestat, fd, &range, &pages, 0u) != 0) return sync;
    return pages.cached > 0 && pages.dirty == 0 && pages.writeback == 0;
  }
#endif

  // Linux can start writing a file's bytes to the disk without waiting for
  // them, so that the sync at the commit finds little left to do.
  void startWriteback() {
#ifdef __linux__
    if (written_ > startedToDisk_) {
      ::sync_file_range(fd_, static_cast<off_t>(startedToDisk_),
                        static_cast<off_t>(written_ - startedToDisk_), SYNC_FILE_RANGE_WRITE);
    }
#endif
    startedToDisk_ = written_;
  }

  static constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  static constexpr std::size_t kDropStep = std::size_t{4} << 20;
  static constexpr std::size_t kNeverDropped = ~std::size_t{0};

  int fd_;
  std::size_t written_ = 0;
  std::size_t startedToDisk_ = 0;
  bool early_ = true;  // the bytes are started on their way to the disk early
  // The old version's pages in memory are dropped up to here; kNeverDropped
  // when they are kept.
  std::size_t droppedTo_ = kNeverDropped;
  std::string temporary_;
  std::string destination_;
  int slot_;
  ReplacedVersions& replacedVersions_;
  bool committed_ = false;
  int replaced_ = -1;    // the version the commit replaces, held across the rename
  std::string failure_;  // the reason of the write that failed, if one did
};

class PosixReadable : public ReadableHandle {
 public:
  explicit PosixReadable(int fd) : fd_(fd) {}
  ~PosixReadable() override { ::close(fd_); }
  FileIdentity identity() const override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return {};
    return identityOf(info);
  }
  long read(char* buffer, std::size_t capacity, std::string& reason) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<long>(got);
      if (errno == EINTR) continue;
      reason = systemReason(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

// The terminal settings to restore. A signal handler can only reach them
// through static storage, so they live here and nowhere else.
struct termios savedTerminal;
volatile sig_atomic_t terminalModified = 0;

void restoreTerminal() {
  if (terminalModified) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalModified = 0;
  }
}

constexpr int kDeadlySignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t deadlySignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kDeadlySignals) sigaddset(&set, signal);
  return set;
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: no unfinished result file is left
// behind, the terminal is given back, and the program ends by the signal.
// Runs in the handler or in the thread that leaves the last unbroken
// stretch; only async-signal-safe calls.
[[noreturn]] void cleanUpAndDie(int signal) {
  const sigset_t deadly = deadlySignalSet();
  ::pthread_sigmask(SIG_BLOCK, &deadly, nullptr);
  removeHeldTemporaries(unlinkPath);
  restoreTerminal();
#ifndef QUORVANE_HOSTED
  // Nothing is lost when every result is in place already: the status says
  // the command ended well, and the line says why it stopped early.
  if (everyResultInPlace()) {
    const ssize_t written =
        ::write(STDERR_FILENO, kInPlaceWhenSignalled, sizeof kInPlaceWhenSignalled - 1);
    (void)written;
    ::_exit(0);
  }
#endif
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
#ifdef QUORVANE_HOSTED
  // A build for a host program (the R package) installs no handler and so
  // never comes here; it holds no call that ends the process, as its host
  // requires.
  for (;;) ::pause();
#else
  ::_exit(128 + signal);
#endif
}

[[noreturn]] void waitForTheEnd() {
  for (;;) ::pause();
}

void onDeadlySignal(int signal) {
  signalArrived(signal);
}

// A standard descriptor that was closed when the program started would be
// handed to the next file opened: a data or result file would then take in
// console lines. Each closed one is opened on /dev/null instead, before
// anything else is opened.
void openClosedStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == fd) continue;
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// A batch holds a descriptor for each replaced version until it is let go,
// some hundreds at once. Growing the descriptor table while other threads
// run waits for every processor to pass a quiescent point (8 growths cost a
// batch of 60 schools of 300 on 15 threads 110 to 185 ms of waiting inside
// open()); grown while the program has one thread, it costs nothing.
void growDescriptorTable() {
  const int high = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 511);
  if (high >= 0) ::close(high);
}

void installDeadlySignalHandlers() {
  installSignalEnding(cleanUpAndDie, waitForTheEnd);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onDeadlySignal;
  // A second signal waits until the first has been handled. A call the
  // handler interrupts, when it leaves the end to a stretch, fails with
  // EINTR, which every read and write here takes up again (no SA_RESTART:
  // a blocked read must come back for the handler to run under the thread
  // sanitizer, which delivers signals when a call returns).
  action.sa_mask = deadlySignalSet();
  for (int signal : kDeadlySignals) {
    struct sigaction previous;
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id in a temporary name of this destination, or 0 when the
// name is no such temporary name.
long temporaryNameProcess(std::string_view name, std::string_view prefix) {
  constexpr std::string_view end = ".partial";
  if (name.size() <= prefix.size() + end.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - end.size()) != end)
    return 0;
  std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - end.size());
  std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || !allDigits(middle.substr(0, dash)) ||
      !allDigits(middle.substr(dash + 1)) || dash > 9)
    return 0;
  return std::stol(std::string(middle.substr(0, dash)));
}

// The process id in any temporary name (".NAME.PID-COUNTER.partial"), or 0.
long anyTemporaryNameProcess(std::string_view name) {
  constexpr std::string_view end = ".partial";
  if (name.size() <= end.size() + 1 || name.front() != '.' ||
      name.substr(name.size() - end.size()) != end)
    return 0;
  const std::string_view stem = name.substr(0, name.size() - end.size());
  const std::size_t dot = stem.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  return temporaryNameProcess(name, stem.substr(0, dot + 1));
}

// The temporary files in the folder that a run left more than a day ago and
// whose process no longer runs on this machine.
std::vector<std::string> oldTemporariesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return names;
  const std::time_t dayAgo = std::time(nullptr) - 24 * 60 * 60;
  while (const struct dirent* entry = ::readdir(listing)) {
    const long process = anyTemporaryNameProcess(entry->d_name);
    if (process <= 0 || process == ::getpid()) continue;
    struct stat info;
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_mtime > dayAgo)
      continue;
    if (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

// A run ended by SIGKILL, a crash or a power cut leaves its temporary files.
// The next run of a destination removes those of its name that are older
// than a day and whose process no longer runs on this machine. Each folder is
// listed once in a program's life, not once per result file: a batch writes
// thousands of results into one folder, and listing it for each would cost
// the square of their number.
class LeftTemporaries {
 public:
  void removeFor(const std::string& destination) {
    const std::string folder = folderPart(destination);
    const std::string prefix = temporaryPrefixFor(destination, folder.size());
    std::lock_guard<std::mutex> guard(lock_);
    auto listed = byFolder_.find(folder);
    if (listed == byFolder_.end()) {
      listed = byFolder_.emplace(folder, oldTemporariesIn(folder)).first;
    }
    std::vector<std::string>& names = listed->second;
    for (std::size_t i = 0; i < names.size();) {
      if (temporaryNameProcess(names[i], prefix) <= 0) {
        ++i;
        continue;
      }
      ::unlink((folder + names[i]).c_str());
      names[i] = std::move(names.back());
      names.pop_back();
    }
  }

 private:
  std::mutex lock_;
  std::unordered_map<std::string, std::vector<std::string>> byFolder_;
};

class PosixPlatform : public SystemPlatform {
 public:
  PosixPlatform() {
    openClosedStandardDescriptors();
    takeProcess();
  }
  explicit PosixPlatform(HostConsole console) : host_(std::move(console)) {}
  ~PosixPlatform() override { restoreTerminal(); }

  // What the program does for itself and a host leaves alone.
  void takeProcess() {
    growDescriptorTable();
    // A console that has gone away (a closed pipe) must not end the run
    // half-way: writes to it fail quietly and every result file is finished.
    ::signal(SIGPIPE, SIG_IGN);
    installDeadlySignalHandlers();
    inputIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
    input_ = StandardInput(readInput, !inputIsTerminal_);
    outputIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    errorIsTerminal_ = ::isatty(STDERR_FILENO) == 1;
  }

  std::unique_ptr<WritableHandle> createFile(const std::string& name,
                                             std::string& reason) override {
    if (name.empty()) return refuse(ENOENT, reason);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(errno, reason);
    return std::make_unique<PosixWritable>(fd);
  }

  std::unique_ptr<WritableHandle> createReplacement(const std::string& name,
                                                    std::string& reason) override {
    if (name.empty()) return refuse(ENOENT, reason);
    const std::string destination = followLinks(name);
    struct stat info;
    const bool exists = ::stat(destination.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return refuse(errno, reason);
    if (exists && S_ISDIR(info.st_mode)) return refuse(EISDIR, reason);
    // A device or a FIFO has no earlier version to keep.
    if (exists && !S_ISREG(info.st_mode)) return openInPlace(name, reason);
    // A file that may not be written is not replaced either.
    if (exists && ::access(destination.c_str(), W_OK) != 0) return refuse(errno, reason);
    leftTemporaries_.removeFor(destination);
    // Made and named for the clean-up in one stretch: a deadly signal lets
    // it finish, and after one none is begun.
    const UnbrokenStretch stretch;
    return createTemporary(destination, exists, info, reason);
  }

  std::unique_ptr<WritableHandle> createTemporary(const std::string& destination, bool exists,
                                                  const struct stat& info, std::string& reason) {
    for (;;) {
      const std::string temporary =
          temporaryNameFor(destination, folderPart(destination).size(),
                           static_cast<unsigned long>(::getpid()), nextTemporary_++);
      int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // left by an earlier run of this process id
      if (fd < 0) return refuse(errno, reason);
      // The new version keeps the permissions of the one it replaces.
      if (exists) ::fchmod(fd, info.st_mode & 07777);
      try {
        return std::make_unique<PosixReplacement>(fd, temporary, destination, replacedVersions_);
      } catch (const std::bad_alloc&) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return refuse(ENOMEM, reason);
      }
    }
  }

  // A device or a FIFO, written as it is. A FIFO that nobody reads would
  // block the open until someone does, so it is refused instead.
  std::unique_ptr<WritableHandle> openInPlace(const std::string& name, std::string& reason) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO) {
      reason = "no reader";
      return nullptr;
    }
    if (fd < 0) return refuse(errno, reason);
    // The writes themselves wait for the reader, as writes to a file do.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PosixWritable>(fd);
  }

  void syncFolderOf(const std::string& path) override { syncFolder(folderPart(path)); }

  std::unique_ptr<HeldLock> lockResultName(const std::string& name) override {
    return lockFolder(folderPart(name));
  }

  FileIdentity identify(const std::string& name) override {
    struct stat info;
    if (name.empty() || ::stat(name.c_str(), &info) != 0) return {};
    return identityOf(info);
  }

  std::optional<std::uint64_t> regularFileSize(const std::string& name) override {
    struct stat info;
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return static_cast<std::uint64_t>(info.st_size);
  }

  std::unique_ptr<ReadableHandle> openFile(const std::string& name, std::string& reason) override {
    if (name.empty()) return refuse(ENOENT, reason);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(errno, reason);
    // O_NONBLOCK only keeps a FIFO without writer from blocking the open;
    // reads of the data are ordinary blocking reads.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd);
      reason = systemReason(EISDIR);
      return nullptr;
    }
    return std::make_unique<PosixReadable>(fd);
  }

  std::string currentDirectory() override {
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
      if (errno != ERANGE) return ".";
      buffer.resize(buffer.size() * 2);
    }
  }

  LocalTime localTime() override {
    std::time_t now = std::time(nullptr);
    struct tm parts;
    ::localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  }

  void writeStandardOutput(std::string_view bytes) override {
    if (host_) return host_(bytes, false);
    std::string reason;
    if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size(), &reason) &&
        standardOutputLoss_.empty()) {
      standardOutputLoss_ = reason;
    }
  }
  std::string standardOutputLoss() override { return standardOutputLoss_; }
  void writeStandardError(std::string_view bytes) override {
    if (host_) return host_(bytes, true);
    writeAll(STDERR_FILENO, bytes.data(), bytes.size(), nullptr);
  }
  bool isDirectory(const std::string& name) override {
    struct stat status;
    return !name.empty() && ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  bool listFiles(const std::string& folder, std::vector<std::string>& names,
                 std::string& reason) override {
    names.clear();
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
      reason = std::strerror(errno);
      return false;
    }
    while (const dirent* entry = ::readdir(directory)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat status;
      if (::stat((folder + "/" + name).c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        names.push_back(name);
      }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return true;
  }

  bool createFolders(const std::string& path, std::string& reason) override {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
      const std::string folder = path.substr(0, end);
      if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
      }
      if (end == std::string::npos) break;
    }
    if (isDirectory(path)) return true;
    reason = std::strerror(ENOTDIR);
    return false;
  }

  std::uint64_t addressSpaceLimitBytes() override { return addressSpaceLimit(); }

  std::uint64_t usableMemoryBytes() override {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    std::uint64_t bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    // A limited address space ends the run at its limit however much the
    // machine has.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      bytes = std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(limit.rlim_cur));
    }
    return bytes;
  }

  unsigned usableProcessors() const override {
    // The set is sized for many processors: a fixed cpu_set_t holds 1024.
    for (std::size_t count = 1024; count <= 65536; count *= 4) {
      cpu_set_t* set = CPU_ALLOC(count);
      if (set == nullptr) return 0;
      const std::size_t size = CPU_ALLOC_SIZE(count);
      CPU_ZERO_S(size, set);
      const int got = ::sched_getaffinity(0, size, set);
      const int processors = got == 0 ? CPU_COUNT_S(size, set) : 0;
      CPU_FREE(set);
      if (got == 0) return static_cast<unsigned>(processors);
      if (errno != EINVAL) return 0;
    }
    return 0;
  }

  Key readKey() override {
    if (host_) return Key{KeyKind::EndOfInput, 0};
    return inputIsTerminal_ ? readTerminalKey() : input_.nextStreamKey();
  }
  void prepareForKeys() override {
    if (inputIsTerminal_) enterKeyMode();
  }

  char pathSeparator() const override { return '/'; }
  bool isAbsolutePath(std::string_view name) const override {
    return !name.empty() && name[0] == '/';
  }
  std::size_t directoryPartLength(std::string_view name) const override {
    std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }

 private:
  // What standard input has next; 0 at its end (a failing read ends it too).
  static std::size_t readInput(char* into, std::size_t room) {
    for (;;) {
      ssize_t got = ::read(STDIN_FILENO, into, room);
      if (got < 0 && errno == EINTR) continue;
      return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
  }

  void enterKeyMode() {
    if (terminalModified) return;
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    struct termios keys = savedTerminal;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) terminalModified = 1;
  }

  // A terminal: one byte a key; an escape sequence (ESC [ ... final, ESC O x,
  // or ESC and one byte) is one ignored key. The terminal sends and shows
  // UTF-8, so Backspace takes away a whole character.
  Key readTerminalKey() {
    enterKeyMode();
    int c = input_.nextByte();
    if (c < 0) return Key{KeyKind::EndOfInput, 0};
    if (c != 27) {
      bool noCarriageReturnPending = false;
      Key key;
      decodeStreamByte(static_cast<unsigned char>(c), noCarriageReturnPending, key);
      key.wholeCharacter = key.kind == KeyKind::Backspace;
      return key;
    }
    swallowEscapeSequence();
    return Key{KeyKind::Ignored, 0};
  }

  // True when a further byte arrives soon: the bytes of an escape sequence
  // come together, while a lone Escape key is followed by nothing.
  bool moreInputSoon() {
    if (input_.hasBufferedByte()) return true;
    struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 50) > 0;
  }

  void swallowEscapeSequence() {
    if (!moreInputSoon()) return;
    int c = input_.nextByte();
    if (c == '[') {
      // Parameters and intermediates run until a final byte 64..126.
      for (;;) {
        c = input_.nextByte();
        if (c < 0 || (c >= 64 && c <= 126)) return;
      }
    }
    if (c == 'O') input_.nextByte();
  }

  // No handle, with the system's reason.
  static std::nullptr_t refuse(int error, std::string& reason) {
    reason = systemReason(error);
    return nullptr;
  }

  StandardInput input_{readInput, false};
  HostConsole host_;  // set for a host process's platform
  std::string standardOutputLoss_;
  std::atomic<unsigned> nextTemporary_{0};
  LeftTemporaries leftTemporaries_;
  // Destroyed first: the program's end waits for the versions let go.
  ReplacedVersions replacedVersions_;
};

}  // namespace

namespace {

// The C library gives each thread that allocates at once an arena of its
// own, and reserves 64 MB of address space for each (up to eight per
// processor). The reservation is no memory used, but under an address-space
// limit it counts: a run needing 35 MB failed under a limit of 800 MB. So
// under such a limit the arenas are bounded, one per 256 MB of it.
void boundAllocatorArenas() {
#if defined(__GLIBC__)
  const std::uint64_t limit = addressSpaceLimit();
  if (limit == 0) return;
  const std::uint64_t arenas = std::clamp<std::uint64_t>(limit >> 28, 1, 8);
  ::mallopt(M_ARENA_MAX, static_cast<int>(arenas));
#endif
}

}  // namespace

std::unique_ptr<Platform> makeSystemPlatform() {
  boundAllocatorArenas();
  return std::make_unique<PosixPlatform>();
}

std::unique_ptr<Platform> makeHostedPlatform(HostConsole console) {
  return std::make_unique<PosixPlatform>(std::move(console));
}

}  // namespace quorvane
