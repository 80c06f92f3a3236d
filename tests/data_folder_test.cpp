// Where the program finds the data installed with it, in folders laid out as
// an installed tree, an unpacked zip, and neither.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "files.hpp"

namespace fs = std::filesystem;

namespace {

// One folder tree and the answer expected for it. The paths in program and found are relative to
// the test's root and end in a slash, because the result is compared as text.
struct Layout {
  const char *what;
  std::vector<const char *> folders;  // made under an empty root
  const char *file;                   // a file made there, or nothing
  const char *program;                // the program's folder
  std::optional<const char *> found;
};

// The process id keeps test processes that run at the same time out of each other's folders. Cases
// within one process share the path, so each must leave it gone.
class InstalledData : public ::testing::TestWithParam<Layout> {
 protected:
  void TearDown() override { fs::remove_all(root_); }
  const fs::path root_ = fs::temp_directory_path() / ("main_windows-data-" + std::to_string(getpid()));
};

TEST_P(InstalledData, IsTheTreesShareBesideABinFolderElseTheDataBesideTheProgram) {
  const Layout &c = GetParam();
  // A run that died before TearDown may have left a tree under the same process id, and its
  // folders would add to the row's.
  fs::remove_all(root_);
  for (const char *folder : c.folders) {
    fs::create_directories(root_ / folder);
  }
  if (c.file != nullptr) {
    // A stream makes no folders, so the file's parent must be listed in folders, as "zip" is for
    // "zip/data".
    std::ofstream(root_ / c.file) << "not a folder\n";
  }
  // Plain strings, not paths, so that "bin/../share/" and the closing slash must come back exactly
  // as written.
  const std::string base = root_.string() + "/";
  const std::optional<std::string> want = c.found ? std::optional(base + *c.found) : std::nullopt;
  EXPECT_EQ(installed_data(base + c.program), want);
}

// The "cabin" row fails a lookup that only tests whether the path ends in "bin/".
const Layout layouts[] = {
    {"an installed tree",
     {"bin", "share/main_windows/data"},
     nullptr,
     "bin/",
     "bin/../share/main_windows/data/"},
    {"an installed tree with data/ in bin/ too",
     {"bin/data", "share/main_windows/data"},
     nullptr,
     "bin/",
     "bin/../share/main_windows/data/"},
    {"an unpacked zip", {"zip/data"}, nullptr, "zip/", "zip/data/"},
    {"share/ beside a folder that is no bin/",
     {"tools", "share/main_windows/data"},
     nullptr,
     "tools/",
     std::nullopt},
    {"share/ beside a folder whose name ends in bin",
     {"cabin", "share/main_windows/data"},
     nullptr,
     "cabin/",
     std::nullopt},
    {"a file named data beside it", {"zip"}, "zip/data", "zip/", std::nullopt},
    {"no data at all", {"bin"}, nullptr, "bin/", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Folders, InstalledData, ::testing::ValuesIn(layouts), NamedByWhat());

}  // namespace
