#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::ChangeDir;
using testing_support::TempDir;

TEST(FileSystem, SplitPathGivesFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/runs/ped.txt", "/runs/", "ped", ".txt"},     {"/runs/ped.data.txt", "/runs/", "ped.data", ".txt"},
      {"/trial.2018/ped", "/trial.2018/", "ped", ""}, {"/ped", "/", "ped", ""},
      {"/runs/.ped", "/runs/", "", ".ped"},           {"ped.txt   ", "", "ped", ".txt"},
  };
  for (const auto& c : cases) {
    const PathParts p = split_path(c.path);
    EXPECT_EQ(p.drive, "") << c.path;
    EXPECT_EQ(p.folder, c.folder) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
  }
}

TEST(FileSystem, AbsolutePathIsTakenAgainstTheCurrentDirectory) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  EXPECT_EQ(current_directory(), real);
  EXPECT_EQ(absolute_path("ped.txt"), real + "/ped.txt");
  EXPECT_EQ(absolute_path("./sub/../ped.txt  "), real + "/ped.txt");
  EXPECT_EQ(absolute_path("/abs/ped.txt"), "/abs/ped.txt");
}

TEST(FileSystem, DeleteMatchingCountsDeletedFilesOnly) {
  TempDir dir;
  dir.write("ecos-x.txt", "x");
  dir.write("ecos-y.txt", "y");
  dir.write("keep.dat", "k");
  std::filesystem::create_directory(dir.file("ecos-folder.txt"));
  EXPECT_EQ(delete_matching(dir.file("ecos-x.txt")), 1);
  EXPECT_EQ(delete_matching(dir.file("ecos-x.txt")), 0);
  EXPECT_EQ(delete_matching(dir.file("ecos-*.txt")), 1);  // the folder stays
  EXPECT_TRUE(std::filesystem::exists(dir.file("ecos-folder.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("keep.dat")));
  EXPECT_EQ(delete_matching(dir.file("nothing*")), 0);
  EXPECT_EQ(delete_matching(""), 0);
}

}  // namespace
}  // namespace platform
