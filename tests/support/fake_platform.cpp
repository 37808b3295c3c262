#include "support/fake_platform.h"

#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace quorvane::testing {
namespace {

// One write to the file held under `target`, counted and failed under the
// result's `name` as the faults say.
bool writeCounted(FakePlatform& platform, const std::string& name, const std::string& target,
                  const char* data, std::size_t size, std::string& reason) {
  std::lock_guard<std::mutex> lock(platform.fileSystem);
  // The attempt is counted and its size stored before the fault is looked up, so a failed write
  // shows in both. With failWriteNumber 2 the first write is appended, the second returns false
  // and adds nothing, and a third would be appended again.
  int number = ++platform.writeCounts[name];
  platform.writeSizes[name].push_back(size);
  auto fault = platform.faults.find(name);
  if (fault != platform.faults.end() && fault->second.failWriteNumber == number) {
    reason = fault->second.reason;
    return false;
  }
  platform.files[target].append(data, size);
  return true;
}

class FakeWritable : public WritableHandle {
 public:
  FakeWritable(FakePlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}
  bool write(const char* data, std::size_t size, std::string& reason) override {
    return writeCounted(platform_, name_, name_, data, size, reason);
  }
  bool close(std::string&) override { return true; }

 private:
  FakePlatform& platform_;
  std::string name_;
};

// Writes under a temporary name; commit renames it onto the destination,
// destruction before that removes it.
class FakeReplacement : public WritableHandle {
 public:
  FakeReplacement(FakePlatform& platform, std::string name, std::string destination,
                  std::string temporary)
      : platform_(platform),
        name_(std::move(name)),
        destination_(std::move(destination)),
        temporary_(std::move(temporary)) {
    platform_.files[temporary_].clear();
  }
  // Takes the lock itself, so a replacement must not be destroyed by code that holds it. After a
  // failed commit committed_ is still false, and the temporary goes away here.
  ~FakeReplacement() override {
    std::lock_guard<std::mutex> lock(platform_.fileSystem);
    if (!committed_) platform_.files.erase(temporary_);
  }
  bool write(const char* data, std::size_t size, std::string& reason) override {
    return writeCounted(platform_, name_, temporary_, data, size, reason);
  }
  bool close(std::string&) override { return true; }
  bool finish(bool sync, std::string&) override {
    if (!sync) ++platform_.unsyncedCommits;
    return true;
  }
  bool commit(bool, std::string& reason) override {
    // Called before the lock is taken, so the callback may use platform functions that lock, for
    // instance to look at the destination just before it is replaced.
    if (platform_.beforeCommit) platform_.beforeCommit(destination_);
    std::lock_guard<std::mutex> lock(platform_.fileSystem);
    auto fault = platform_.faults.find(name_);
    if (fault != platform_.faults.end() && fault->second.failCommit) {
      reason = fault->second.reason;
      return false;
    }
    platform_.files[destination_] = std::move(platform_.files[temporary_]);
    platform_.files.erase(temporary_);
    ++platform_.commits[name_];
    committed_ = true;
    return true;
  }
  std::string destination() const override { return destination_; }

 private:
  FakePlatform& platform_;
  std::string name_;
  std::string destination_;
  std::string temporary_;
  bool committed_ = false;
};

// Expects a name that has been through resolve: a link and the file it leads to then hash the same
// text and get equal identities.
FileIdentity identityOfName(const std::string& resolved) {
  return FileIdentity{true, 1, std::hash<std::string>{}(resolved)};
}

class FakeReadable : public ReadableHandle {
 public:
  FakeReadable(std::string content, FakeFault fault, FileIdentity identity)
      : content_(std::move(content)), fault_(std::move(fault)), identity_(identity) {}
  FileIdentity identity() const override { return identity_; }
  // Hands out at most 7 bytes a call and 0 at the end: with enough capacity, 16 bytes come as 7,
  // 7, 2 and then 0. A failing read leaves position_ alone, so with failReadNumber 1 the first
  // call delivers data, the second fails, and a third would go on where the first stopped.
  long read(char* buffer, std::size_t capacity, std::string& reason) override {
    // The open's own first read is read 0, so a fault hits the data after it.
    if (fault_.failReadNumber > 0 && reads_++ == fault_.failReadNumber) {
      if (fault_.readRunsOutOfMemory) throw std::bad_alloc();
      reason = fault_.reason;
      return -1;
    }
    std::size_t left = content_.size() - position_;
    std::size_t part = left < capacity ? left : capacity;
    // Small blocks, so that tests cross buffer refills.
    if (part > 7) part = 7;
    std::memcpy(buffer, content_.data() + position_, part);
    position_ += part;
    return static_cast<long>(part);
  }

 private:
  std::string content_;
  FakeFault fault_;
  FileIdentity identity_;
  int reads_ = 0;
  std::size_t position_ = 0;
};

}  // namespace

bool FakePlatform::refusesCreate(const std::string& name, std::string& reason) const {
  auto fault = faults.find(name);
  if (fault != faults.end() && fault->second.failCreate) {
    reason = fault->second.reason;
    return true;
  }
  if (name.empty()) {
    reason = "No such file or directory";
    return true;
  }
  return false;
}

std::unique_ptr<WritableHandle> FakePlatform::createFile(const std::string& name,
                                                         std::string& reason) {
  std::lock_guard<std::mutex> lock(fileSystem);
  if (refusesCreate(name, reason)) return nullptr;
  files[name].clear();
  return std::make_unique<FakeWritable>(*this, name);
}

std::unique_ptr<WritableHandle> FakePlatform::createReplacement(const std::string& name,
                                                                std::string& reason) {
  std::lock_guard<std::mutex> lock(fileSystem);
  if (refusesCreate(name, reason)) return nullptr;
  const std::string destination = resolve(name);
  // The temporary lies in the destination's folder: for out/report.txt folder is 4, and the first
  // temporary is out/.report.txt.1.partial. The counter keeps two replacements of one file apart.
  const std::size_t slash = destination.rfind('/');
  const std::size_t folder = slash == std::string::npos ? 0 : slash + 1;
  const std::string temporary = destination.substr(0, folder) + "." + destination.substr(folder) +
                                "." + std::to_string(++temporariesMade) + ".partial";
  return std::make_unique<FakeReplacement>(*this, name, destination, temporary);
}

// Follows one link only; a target that is itself a link is returned as it is.
std::string FakePlatform::resolve(const std::string& name) const {
  auto link = links.find(name);
  return link == links.end() ? name : link->second;
}

FileIdentity FakePlatform::identify(const std::string& name) {
  std::lock_guard<std::mutex> lock(fileSystem);
  const std::string resolved = resolve(name);
  if (files.count(resolved) == 0) return {};
  return identityOfName(resolved);
}

std::unique_ptr<ReadableHandle> FakePlatform::openFile(const std::string& name,
                                                       std::string& reason) {
  std::lock_guard<std::mutex> lock(fileSystem);
  ++opens[name];
  const std::string resolved = resolve(name);
  auto file = files.find(resolved);
  if (file == files.end()) {
    reason = "No such file or directory";
    return nullptr;
  }
  auto fault = faults.find(name);
  return std::make_unique<FakeReadable>(
      file->second, fault == faults.end() ? FakeFault{} : fault->second, identityOfName(resolved));
}

Key FakePlatform::readKey() {
  while (inputPosition < input.size()) {
    unsigned char c = static_cast<unsigned char>(input[inputPosition++]);
    Key key;
    // A byte that gives no key is used up all the same, and the loop takes the next one.
    // afterCarriageReturn_ carries the decoder's state over to the next call.
    if (!decodeStreamByte(c, afterCarriageReturn_, key)) continue;
    key.wholeCharacter = backspaceTakesCharacter && key.kind == KeyKind::Backspace;
    return key;
  }
  return Key{KeyKind::EndOfInput, 0};
}

bool FakePlatform::isDirectory(const std::string& name) {
  std::lock_guard<std::mutex> guard(fileSystem);
  return folders.count(name) > 0;
}

bool FakePlatform::listFiles(const std::string& folder, std::vector<std::string>& names,
                             std::string& reason) {
  std::lock_guard<std::mutex> guard(fileSystem);
  names.clear();
  if (folders.count(folder) == 0) {
    reason = "No such file or directory";
    return false;
  }
  const std::string prefix = folder + separator;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    if (rest.find(separator) == std::string::npos) names.push_back(rest);
  }
  return true;
}

// Every folder along the path, as mkdir -p makes them; a file in the way
// stops it.
bool FakePlatform::createFolders(const std::string& path, std::string& reason) {
  std::lock_guard<std::mutex> guard(fileSystem);
  // Starting at 1 skips a leading separator: /a/b/c gives /a, /a/b and /a/b/c, the last when find
  // returns npos and substr takes the whole path. Folders added before a file stops the walk stay.
  for (std::size_t end = path.find(separator, 1);; end = path.find(separator, end + 1)) {
    const std::string folder = path.substr(0, end);
    if (files.count(folder) > 0) {
      reason = "Not a directory";
      return false;
    }
    folders.insert(folder);
    if (end == std::string::npos) return true;
  }
}

}  // namespace quorvane::testing
