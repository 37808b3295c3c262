#include "support/fake_platform.h"

#include <cstring>

namespace quorvane::testing {
namespace {

class FakeWritable : public WritableHandle {
 public:
  FakeWritable(FakePlatform& platform, std::string name)
      : platform_(platform), name_(std::move(name)) {}
  bool write(const char* data, std::size_t size, std::string& reason) override {
    std::lock_guard<std::mutex> lock(platform_.fileSystem);
    int number = ++platform_.writeCounts[name_];
    auto fault = platform_.faults.find(name_);
    if (fault != platform_.faults.end() && fault->second.failWriteNumber == number) {
      reason = fault->second.reason;
      return false;
    }
    platform_.files[name_].append(data, size);
    return true;
  }
  bool close(std::string&) override { return true; }

 private:
  FakePlatform& platform_;
  std::string name_;
};

class FakeReadable : public ReadableHandle {
 public:
  FakeReadable(std::string content, FakeFault fault)
      : content_(std::move(content)), fault_(std::move(fault)) {}
  long read(char* buffer, std::size_t capacity, std::string& reason) override {
    // The open's own first read is read 0, so a fault hits the data after it.
    if (fault_.failReadNumber > 0 && reads_++ == fault_.failReadNumber) {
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
  int reads_ = 0;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<WritableHandle> FakePlatform::createFile(const std::string& name,
                                                         std::string& reason) {
  std::lock_guard<std::mutex> lock(fileSystem);
  auto fault = faults.find(name);
  if (fault != faults.end() && fault->second.failCreate) {
    reason = fault->second.reason;
    return nullptr;
  }
  if (name.empty()) {
    reason = "No such file or directory";
    return nullptr;
  }
  files[name].clear();
  return std::make_unique<FakeWritable>(*this, name);
}

std::unique_ptr<ReadableHandle> FakePlatform::openFile(const std::string& name,
                                                       std::string& reason) {
  std::lock_guard<std::mutex> lock(fileSystem);
  auto file = files.find(name);
  if (file == files.end()) {
    reason = "No such file or directory";
    return nullptr;
  }
  auto fault = faults.find(name);
  return std::make_unique<FakeReadable>(file->second,
                                        fault == faults.end() ? FakeFault{} : fault->second);
}

Key FakePlatform::readKey() {
  while (inputPosition < input.size()) {
    unsigned char c = static_cast<unsigned char>(input[inputPosition++]);
    Key key;
    if (decodeStreamByte(c, afterCarriageReturn_, key)) return key;
  }
  return Key{KeyKind::EndOfInput, 0};
}

}  // namespace quorvane::testing
