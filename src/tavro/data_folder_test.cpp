#include "tavro/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/text.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::ChangeDir;
using testing_support::TempDir;

TEST(RootName, CutBeforeTheLastDotOfTheFilesOwnName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ped.txt", "ped"},
      {"/runs/ped.data.txt", "/runs/ped.data"},
      {"ped.", "ped"},
      {"ped", "ped"},
      {".ped", ".ped"},
      {"./ped", "./ped"},                      // its only "." is the first character
      {"/trial.2018/ped", "/trial.2018/ped"},  // a "." in a folder is no extension
      {"../ped", "../ped"},
      {"../data/ped", "../data/ped"},
      {"../data.d/ped", "../data.d/ped"},
      {"../data.d/ped.txt", "../data.d/ped"},
      {"sub/.ped", "sub/.ped"},  // the name's only "." is its first character
      {"sub/.ped.txt", "sub/.ped"},
      {"ped.txt   ", "ped"},
  };
  for (const auto& [typed, root] : cases) EXPECT_EQ(root_name(typed), root) << typed;
}

TEST(DataFolder, ComesFromTheAbsolutePathEvenForARelativeName) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  EXPECT_EQ(data_folder("ped.txt"), real + "/");
  EXPECT_EQ(data_folder("/runs/ped.txt"), "/runs/");
  EXPECT_EQ(data_folder("sub/ped.txt"), real + "/sub/");
}

TEST(OpenDataFile, DerivesNamesAndWritesTheRootNameNote) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  dir.write("ped.data.txt", "Individual Mother Father Value Maximum\n");
  ChangeDir cd(real);
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = true;
  run.set.DATAFILE = "ped.data.txt";
  open_data_file(run);
  ASSERT_TRUE(run.data);
  EXPECT_EQ(run.DATADIR, real + "/");
  EXPECT_EQ(run.ROOTNAME, "ped.data");
  EXPECT_EQ(cc.screen(),
            "\n*** Note that generated files will all have the root name: " + textio::pad("ped.data", 256) + "\n");
}

TEST(OpenDataFile, CommandFileRunWritesNoNote) {
  TempDir dir;
  const std::string path = dir.write("ped.txt", "header\n");
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = false;
  run.set.DATAFILE = path;
  open_data_file(run);
  EXPECT_EQ(run.ROOTNAME, dir.file("ped"));
  EXPECT_EQ(cc.screen(), "");
}

TEST(OpenDataFile, MissingFileOrFolderEndsWithWaitAndReturn) {
  TempDir dir;
  ChangeDir cd(dir.path());
  std::filesystem::create_directory("folder");
  for (const std::string name : {"missing.txt", "folder"}) {
    CapturedConsole cc("\n");
    tavro::Run run(cc.console());
    run.interactive = false;
    run.set.DATAFILE = name + "  ";
    EXPECT_THROW(open_data_file(run), RunReturn);
    EXPECT_EQ(cc.screen(),
              " *** Sorry ... TAVRO.exe could not find datafile: " + name + "\n\nClick ENTER to terminate...\n");
    EXPECT_FALSE(run.data);
  }
}

TEST(OpenDataFile, LongNameInTheMessageMovesToTheNextLine) {
  CapturedConsole cc("\n");
  tavro::Run run(cc.console());
  run.interactive = false;
  const std::string name = "/no/such/folder/with/a/longer/name.txt";
  run.set.DATAFILE = name;
  EXPECT_THROW(open_data_file(run), RunReturn);
  EXPECT_EQ(cc.screen(),
            " *** Sorry ... TAVRO.exe could not find datafile: \n " + name + "\n\nClick ENTER to terminate...\n");
}

}  // namespace
}  // namespace tavro
