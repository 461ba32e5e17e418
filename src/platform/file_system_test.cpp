/*
 * Tests the file-system services against real files in a temporary folder: splitting paths,
 * resolving relative names against a changed current directory, deleting one file by its literal
 * name, telling whether two names are one file, and the exclusive lock file. Each test makes its
 * own TempDir, so no case sees another's files. Tests that depend on the current directory first
 * resolve the temporary folder with canonical and change into that form, so the expected absolute
 * paths match what the services report.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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
  // Only the last dot of the last component starts the extension (ped.data.txt), a dot in a folder
  // does not count (trial.2018), a leading dot leaves the name empty, and trailing blanks go
  // before splitting, leaving the folder empty for a bare name.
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
  // The resolved form is needed because the temporary folder may be reached through a link, and
  // the comparisons below are made against the directory as the process reports it.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  EXPECT_EQ(current_directory(), real);
  EXPECT_EQ(absolute_path("ped.txt"), real + "/ped.txt");
  // The sub folder is never created, so sub/.. must cancel out by its text alone; the two trailing
  // blanks are dropped first.
  EXPECT_EQ(absolute_path("./sub/../ped.txt  "), real + "/ped.txt");
  EXPECT_EQ(absolute_path("/abs/ped.txt"), "/abs/ped.txt");
}

TEST(FileSystem, DeleteFileTakesTheNameAsItStands) {
  // Each name is deleted alone; the bystanders, which the name would match
  // as a pattern, stay.
  struct Case {
    const char* name;
    std::vector<const char*> bystanders;
  };
  // Each name holds pattern characters (*, [12], ?, [!a]) that would match its bystanders;
  // plain.txt checks that a longer name sharing its start is left alone.
  const Case cases[] = {
      {"p*.txt", {"pine.txt", "p.txt"}},
      {"trial[12].txt", {"trial1.txt", "trial2.txt"}},
      {"ecos-?.txt", {"ecos-x.txt", "ecos-y.txt"}},
      {"[!a]b.txt", {"cb.txt"}},
      {"plain.txt", {"plain.txt.bak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char* b : c.bystanders) dir.write(b, "keep");
    EXPECT_EQ(delete_file(dir.file(c.name)), 0);  // none of that name yet
    dir.write(c.name, "mine");
    // The appended blanks check that trailing blanks are trimmed before the file is looked up.
    EXPECT_EQ(delete_file(dir.file(c.name) + "  "), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.name)));
    for (const char* b : c.bystanders) EXPECT_EQ(dir.read(b), "keep") << b;
  }
}

TEST(FileSystem, DeleteFileLeavesFoldersAndNamesInABracketFolder) {
  TempDir dir;
  // A folder run[12] holds the name; run1 and run2 hold files it would match.
  for (const char* folder : {"run[12]", "run1", "run2"}) {
    std::filesystem::create_directory(dir.file(folder));
    dir.write(std::string(folder) + "/ecos-x.txt", folder);
  }
  std::filesystem::create_directory(dir.file("ecos-folder.txt"));
  // The brackets are literal in the folder part too: only the file inside run[12] goes, and the
  // files in run1 and run2 stay.
  EXPECT_EQ(delete_file(dir.file("run[12]/ecos-x.txt")), 1);
  EXPECT_EQ(dir.read("run1/ecos-x.txt"), "run1");
  EXPECT_EQ(dir.read("run2/ecos-x.txt"), "run2");
  // A folder whose name looks like a file gives 0 and survives.
  EXPECT_EQ(delete_file(dir.file("ecos-folder.txt")), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("ecos-folder.txt")));
  // An empty name deletes nothing.
  EXPECT_EQ(delete_file(""), 0);
}

TEST(FileSystem, SameFileThroughDotsAndLinks) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  dir.write("ped.txt", "x");
  std::filesystem::create_symlink(real + "/ped.txt", real + "/link.txt");
  EXPECT_TRUE(same_file("ped.txt", real + "/sub/../ped.txt"));
  EXPECT_TRUE(same_file("./ped.txt  ", "ped.txt"));
  // Both names exist, so the link to ped.txt counts as the same file.
  EXPECT_TRUE(same_file("link.txt", "ped.txt"));
  // Neither name exists, yet equal absolute paths still make them one file.
  EXPECT_TRUE(same_file("missing.txt", real + "/missing.txt"));
  EXPECT_FALSE(same_file("ped.txt", "missing.txt"));
  // Neither exists and the folders differ, so they are two files.
  EXPECT_FALSE(same_file("a/ped.txt", "b/ped.txt"));
}

TEST(FileSystem, LockRefusesASecondHolderAndNamesTheFirst) {
  TempDir dir;
  const std::string path = dir.file("work.lock");
  {
    FileLock first;
    ASSERT_EQ(first.acquire(path, "first run"), FileLock::Outcome::kHeld);
    // The note is stored with a trailing newline; detail() in the refused case returns it without
    // one.
    EXPECT_EQ(dir.read("work.lock"), "first run\n");
    // flock locks belong to the open file, so a second open in this process
    // stands for another run.
    FileLock second;
    EXPECT_EQ(second.acquire(path, "second run"), FileLock::Outcome::kBusy);
    EXPECT_EQ(second.detail(), "first run");
    EXPECT_FALSE(second.held());
    // The refused attempt must leave the holder's note as it was.
    EXPECT_EQ(dir.read("work.lock"), "first run\n");
    // Moving hands over the lock; the moved-from object no longer holds it, so only moved releases
    // at the end of the scope.
    FileLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(first.held());
  }
  // Released and removed with its holder; free for the next run.
  EXPECT_FALSE(std::filesystem::exists(path));
  FileLock again;
  EXPECT_EQ(again.acquire(path, "next"), FileLock::Outcome::kHeld);
  FileLock missing;
  // A lock file in a missing folder cannot be created, which is kFailed rather than kBusy, with a
  // reason in detail().
  EXPECT_EQ(missing.acquire(dir.file("no/such/folder.lock"), "x"), FileLock::Outcome::kFailed);
  EXPECT_FALSE(missing.detail().empty());
}

}  // namespace
}  // namespace platform
