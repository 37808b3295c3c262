// The Windows platform itself: its path rules, files that pass bytes
// unchanged and are not shared while open, and reasons that read like the
// POSIX ones. Built only for Windows.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "exports/exports.h"
#include "platform/platform.h"
#include "run/run.h"

namespace quorvane::testing {
namespace {

// A fresh folder under the system's temporary folder, removed with its files.
class ScratchFolder {
 public:
  // The process id keeps test programs running at the same time apart, and the tick count
  // separates folders made one after another within one program. GetTempPathA ends its result with
  // a backslash, so none is added before the folder's own name.
  ScratchFolder() {
    // GetTempPathA can return up to MAX_PATH + 1 characters, so the buffer is one larger than
    // MAX_PATH.
    char base[MAX_PATH + 1];
    GetTempPathA(sizeof base, base);
    path_ = std::string(base) + "quorvane-platform-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    // A recorded name may be a file, a directory, or something that was never created. Both
    // removals are tried on each name, and the one that does not apply simply fails without
    // effect.
    for (const std::string& name : created_) {
      DeleteFileA(name.c_str());
      RemoveDirectoryA(name.c_str());
    }
    // RemoveDirectoryA only removes an empty directory, so this has to come after the loop.
    RemoveDirectoryA(path_.c_str());
  }
  std::string file(const std::string& name) {
    // Only the path is recorded here; nothing is created on disk. New names go to the front so
    // that the destructor works from newest to oldest: a file registered after the directory that
    // holds it is deleted first, which leaves that directory empty for its own removal.
    created_.insert(created_.begin(), path_ + "\\" + name);
    return created_.front();
  }

 private:
  std::string path_;
  std::vector<std::string> created_;
};

std::string readAll(Platform& platform, const std::string& name) {
  std::string reason;
  std::unique_ptr<ReadableHandle> in = platform.openFile(name, reason);
  // The reason takes the place of the contents, so a comparison that fails in a caller prints why
  // the file could not be opened.
  if (!in) return "<" + reason + ">";
  std::string bytes;
  char buffer[256];
  // Zero ends the loop at the end of the file and a negative count ends it on an error. In both
  // cases the bytes gathered so far are returned.
  for (long got; (got = in->read(buffer, sizeof buffer, reason)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

bool writeFile(Platform& platform, const std::string& name, const std::string& bytes) {
  std::string reason;
  std::unique_ptr<WritableHandle> out = platform.createFile(name, reason);
  // The chain stops at the first step that fails. A failed close counts as a failed write, and a
  // handle that never reaches close is released by its unique_ptr.
  return out && out->write(bytes.data(), bytes.size(), reason) && out->close(reason);
}

// A reason is one line inside "(...)": no line end, no closing period.
void expectOneLineReason(const std::string& reason) {
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
  EXPECT_NE(reason.back(), '.') << reason;
  EXPECT_NE(reason.back(), ' ') << reason;
}

TEST(WindowsPlatform, AbsolutePathsAreDriveRootedUncOrRooted) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  // "C:x.txt" is relative to the current directory of drive C, so it is not absolute although it
  // names a drive. "1:\\x.txt" fails because a digit is no drive letter, and a bare "C:" has no
  // root after it.
  const std::vector<std::pair<std::string, bool>> cases = {{"C:\\data\\x.txt", true},
                                                           {"c:/data/x.txt", true},
                                                           {"\\\\server\\share\\x.txt", true},
                                                           {"\\data\\x.txt", true},
                                                           {"/data/x.txt", true},
                                                           {"C:x.txt", false},
                                                           {"data\\x.txt", false},
                                                           {"x.txt", false},
                                                           {"", false},
                                                           {"1:\\x.txt", false},
                                                           {"C:", false}};
  for (const auto& [name, absolute] : cases) {
    EXPECT_EQ(platform->isAbsolutePath(name), absolute) << name;
  }
  EXPECT_EQ(platform->pathSeparator(), '\\');
}

TEST(WindowsPlatform, BaseNameKeepsBackslashSlashAndDriveDirectoryParts) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  // The name is cut at the first period after the directory part. In "a\\b.c/d.e.f" that part is
  // "a\\b.c/", so "d.e.f" becomes "d" while the period in "b.c" stays. "a/b.c\\d" has no period
  // after its last separator and is left whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"class4b.dat", "class4b"},
      {"C:class4b.dat", "C:class4b"},
      {"C:\\my.data\\class.dat", "C:\\my.data\\class"},
      {"my.data/class.dat", "my.data/class"},
      {"a\\b.c/d.e.f", "a\\b.c/d"},
      {"a/b.c\\d", "a/b.c\\d"},
      {"\\\\srv\\sh.x\\k.dat", "\\\\srv\\sh.x\\k"},
      {"C:.dat", "C:"},
      {".\\.dat", ".\\"},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(deriveBaseName(*platform, name), base) << name;
  // A drive holds no ".", so only the length itself shows the drive rule.
  const std::vector<std::pair<std::string, std::size_t>> lengths = {
      {"C:x.dat", 2}, {"C:", 2}, {"C:\\x.dat", 3}, {"1:x.dat", 0}, {"x:y\\z", 4}, {"", 0}};
  // "C:x.dat" gives 2 for the drive prefix alone, and "C:\\x.dat" gives 3 because the separator
  // counts too. In "x:y\\z" the backslash at index 3 lies beyond the prefix, so the length is 4.
  // "1:x.dat" has neither a drive nor a separator and gives 0.
  for (const auto& [name, length] : lengths) {
    EXPECT_EQ(platform->directoryPartLength(name), length) << name;
  }
}

TEST(WindowsPlatform, SpssDataPathJoinsWithBackslashOnce) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  // "C:\\" already ends in a separator and must not gain a second one. A slash inside the name is
  // kept as it is, and an absolute name, by drive or by server, ignores the directory.
  const struct {
    const char* directory;
    const char* name;
    const char* path;
  } cases[] = {
      {"C:\\work\\class", "k_COOC4SPSS.txt", "C:\\work\\class\\k_COOC4SPSS.txt"},
      {"C:\\", "k_COOC4SPSS.txt", "C:\\k_COOC4SPSS.txt"},
      {"C:\\work", "sub/k_COOC4SPSS.txt", "C:\\work\\sub/k_COOC4SPSS.txt"},
      {"C:\\work", "D:\\x\\k_COOC4SPSS.txt", "D:\\x\\k_COOC4SPSS.txt"},
      {"C:\\work", "\\\\srv\\s\\k_COOC4SPSS.txt", "\\\\srv\\s\\k_COOC4SPSS.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spssDataFilePath(c.name, platform->isAbsolutePath(c.name), c.directory,
                               platform->pathSeparator()),
              c.path)
        << c.directory << " + " << c.name;
  }
}

TEST(WindowsPlatform, FilesKeepTheirBytesAndCreatingEmptiesThem) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  ScratchFolder folder;
  const std::string name = folder.file("bytes.txt");
  // Text mode would change these bytes: it translates line ends and takes 0x1a as the end of the
  // file when reading. A lone "\n" and a lone "\r" stand beside "\r\n" to catch translation in
  // either direction.
  std::string bytes = "a\r\nb\nc\rd\x1a\f\r\n";
  // The null is appended on its own because a string built from a literal stops at the first null.
  bytes.push_back('\0');
  bytes += "\xe9\xff";
  // The first contents are far longer than the second, so any bytes that survived the second
  // creation would show up behind the new ones.
  ASSERT_TRUE(writeFile(*platform, name, std::string(5000, 'x')));
  ASSERT_TRUE(writeFile(*platform, name, bytes));
  EXPECT_EQ(readAll(*platform, name), bytes);
}

TEST(WindowsPlatform, OpenFilesAreNotShared) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  ScratchFolder folder;
  const std::string name = folder.file("held.txt");
  ASSERT_TRUE(writeFile(*platform, name, "kept\r\n"));

  // Another program holds the file open and lets everyone share it: a file
  // that is created or read without sharing is still refused.
  HANDLE other = CreateFileA(name.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  std::string reason;
  EXPECT_EQ(platform->createFile(name, reason), nullptr);
  expectOneLineReason(reason);
  reason.clear();
  EXPECT_EQ(platform->openFile(name, reason), nullptr);
  expectOneLineReason(reason);
  CloseHandle(other);
  // The unchanged contents show that the refused createFile above did not empty the file before it
  // failed.
  EXPECT_EQ(readAll(*platform, name), "kept\r\n");

  // While quorvane writes a result file, no other program can open it.
  std::unique_ptr<WritableHandle> writing = platform->createFile(name, reason);
  ASSERT_NE(writing, nullptr);
  HANDLE reader = CreateFileA(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  // The error code is checked before any CloseHandle call, since a later system call may replace
  // it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  EXPECT_TRUE(writing->close(reason));
}

TEST(WindowsPlatform, FailuresGiveOneLineReasonsAndADirectoryIsNamedAsSuch) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  ScratchFolder folder;
  const std::string directory = folder.file("sub.dir");
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  std::string reason;
  EXPECT_EQ(platform->openFile(directory, reason), nullptr);
  EXPECT_EQ(reason, "Is a directory");
  reason.clear();
  EXPECT_EQ(platform->createFile(directory, reason), nullptr);
  EXPECT_EQ(reason, "Is a directory");

  // The three cases are a missing file in an existing folder, a path whose folder is missing, and
  // an empty name. folder.file only builds the path, so "no-folder" never exists.
  for (const std::string& missing :
       {folder.file("missing.dat"), folder.file("no-folder") + "\\x.txt", std::string()}) {
    reason.clear();
    EXPECT_EQ(platform->openFile(missing, reason), nullptr) << missing;
    expectOneLineReason(reason);
  }
  reason.clear();
  EXPECT_EQ(platform->createFile(folder.file("no-folder") + "\\x.txt", reason), nullptr);
  expectOneLineReason(reason);
}

// FindFirstFileA expands wildcards in the last part of the path, so one match is enough for true.
// Its handle is a search handle, which FindClose releases and CloseHandle does not.
bool temporaryFileIn(const std::string& pattern) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

TEST(WindowsPlatform, ReplacementKeepsTheEarlierFileUntilItsCommit) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  ScratchFolder folder;
  const std::string name = folder.file("result.txt");
  // This is a search pattern, not a real file. Registering it with the folder merely gives it the
  // right path, and the attempts to delete it at the end do nothing.
  const std::string temporaries = folder.file(".result.txt.*.partial");
  ASSERT_TRUE(writeFile(*platform, name, "earlier\r\n"));
  std::string reason;
  std::unique_ptr<WritableHandle> next = platform->createReplacement(name, reason);
  ASSERT_NE(next, nullptr) << reason;
  ASSERT_TRUE(next->write("new\r\n", 5, reason));
  // Closing alone must not publish the new contents: the old text is still read under the name
  // while the temporary file lies beside it. Only finish followed by commit makes the switch.
  ASSERT_TRUE(next->close(reason));
  EXPECT_EQ(readAll(*platform, name), "earlier\r\n");
  EXPECT_TRUE(temporaryFileIn(temporaries));
  ASSERT_TRUE(next->finish(true, reason)) << reason;
  ASSERT_TRUE(next->commit(true, reason)) << reason;
  next.reset();
  EXPECT_EQ(readAll(*platform, name), "new\r\n");
  EXPECT_FALSE(temporaryFileIn(temporaries));

  // One given up before its commit leaves the file as it was, and no trace.
  std::unique_ptr<WritableHandle> abandoned = platform->createReplacement(name, reason);
  ASSERT_NE(abandoned, nullptr) << reason;
  ASSERT_TRUE(abandoned->write("x", 1, reason));
  // Destroying the handle with neither close nor commit has to discard the temporary file.
  abandoned.reset();
  EXPECT_EQ(readAll(*platform, name), "new\r\n");
  EXPECT_FALSE(temporaryFileIn(temporaries));

  const std::string directory = folder.file("sub.dir");
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  EXPECT_EQ(platform->createReplacement(directory, reason), nullptr);
  EXPECT_EQ(reason, "Is a directory");
}

TEST(WindowsPlatform, IdentityTellsFilesApartAndFindsAnOpenOne) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  ScratchFolder folder;
  const std::string data = folder.file("data.dat");
  const std::string other = folder.file("other.txt");
  ASSERT_TRUE(writeFile(*platform, data, "G A B\r\n"));
  ASSERT_TRUE(writeFile(*platform, other, "x"));
  std::string reason;
  // This handle stays open to the end of the test. Locals are destroyed in reverse order, so it is
  // released before the folder deletes the file.
  std::unique_ptr<ReadableHandle> open = platform->openFile(data, reason);
  ASSERT_NE(open, nullptr) << reason;
  // The data file is open without sharing, as during a run.
  EXPECT_TRUE(isSameFile(platform->identify(data), open->identity()));
  EXPECT_FALSE(isSameFile(platform->identify(other), open->identity()));
  // A name with no file behind it yields an identity marked as not known.
  EXPECT_FALSE(platform->identify(folder.file("missing.txt")).known);
}

TEST(WindowsPlatform, ClockAndDirectoryComeFromTheSystem) {
  std::unique_ptr<Platform> platform = makeSystemPlatform();
  LocalTime now = platform->localTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
  // A second of 60 is accepted because a clock may report a leap second.
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59 &&
              now.second >= 0 && now.second <= 60);
  std::string directory = platform->currentDirectory();
  EXPECT_TRUE(platform->isAbsolutePath(directory)) << directory;
}

}  // namespace
}  // namespace quorvane::testing

#endif  // _WIN32
