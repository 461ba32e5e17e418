#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

std::string script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

TEST(RunProgram, ReturnsTheExitStatus) {
  TempDir dir;
  EXPECT_EQ(run_program(script(dir, "ok.exe", "exit 0\n"), ""), 0);
  EXPECT_EQ(run_program(script(dir, "three.exe", "exit 3\n"), ""), 3);
}

TEST(RunProgram, SplitsTheArgumentTextAtBlanksWithoutAShell) {
  TempDir dir;
  const std::string prog =
      script(dir, "args.exe", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/seen\"\n");
  EXPECT_EQ(run_program(prog + "   ", "0  10.0000000000000 20 $HOME;x `y`   "), 0);
  EXPECT_EQ(dir.read("seen"), "[0][10.0000000000000][20][$HOME;x][`y`]");
}

TEST(RunProgram, MinusOneWhenTheProgramCannotBeStarted) {
  TempDir dir;
  EXPECT_EQ(run_program(dir.file("missing.exe"), "a b"), -1);
  const std::string plain = dir.write("plain.exe", "not a program");
  EXPECT_EQ(run_program(plain, ""), -1);
  EXPECT_EQ(run_program(dir.path(), ""), -1);  // a folder
  EXPECT_EQ(run_program("", ""), -1);
}

TEST(RunProgram, NameWithoutFolderIsLookedUpAlongPath) {
  EXPECT_EQ(run_program("true", ""), 0);
  EXPECT_EQ(run_program("false", ""), 1);
  EXPECT_EQ(run_program("no-such-program-tavro-xyz", ""), -1);
}

}  // namespace
}  // namespace platform
