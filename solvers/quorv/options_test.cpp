/*
 * Checks parse_options and solution_name: the limits with and without switches, the exact wording
 * of each switch error, and the refusal of a solution name that is the problem file, either by the
 * same name or through a link.
 */
#include "quorv/options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace quorv {
namespace {

TEST(Options, DefaultsAndTheSwitchesInTheirNumberTexts) {
  Options d = parse_options({"a_in.txt"});
  EXPECT_EQ(d.limits.seconds, 7200);
  EXPECT_EQ(d.limits.nodes, 10000);
  EXPECT_EQ(d.limits.gap_percent, 0.5);
  // The -g value has a three-digit exponent, which from_chars accepts: 5.000000000000000E-002 is
  // 0.05.
  Options o = parse_options({"a_in.txt", "-t", "3600", "-n", "500", "-g", "5.000000000000000E-002"});
  EXPECT_EQ(o.limits.seconds, 3600);
  EXPECT_EQ(o.limits.nodes, 500);
  EXPECT_DOUBLE_EQ(o.limits.gap_percent, 0.05);
}

TEST(Options, SolutionNameReplacesTheExtensionOfTheNameOnly) {
  EXPECT_EQ(solution_name("/d/run.1/ROOT_in.txt"), "/d/run.1/ROOT_in.sol");
  EXPECT_EQ(solution_name("/d/run.1/ROOT"), "/d/run.1/ROOT.sol");
  EXPECT_EQ(solution_name("x.y.txt"), "x.y.sol");
}

TEST(Options, RejectsBadSwitches) {
  for (auto args :
       std::vector<std::vector<std::string>>{{}, {"f", "-t"}, {"f", "-t", "ten"}, {"f", "-g", "-1"}, {"f", "-q", "1"}})
    EXPECT_THROW(parse_options(args), OptionsError);
}

// Each message names the switch or value at fault and how switches are written.
TEST(Options, BadSwitchMessagesSayWhatIsWrongAndHowToWriteIt) {
  const std::string use = "; use -t seconds, -n nodes, -g percent";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"f", "-x", "5"}, "unknown switch -x" + use},
      {{"f", "-t", "abc"}, "switch -t needs a number of 0 or more, not \"abc\"" + use},
      {{"f", "-g", "-1"}, "switch -g needs a number of 0 or more, not \"-1\"" + use},
      {{"f", "-n", "inf"}, "switch -n needs a number of 0 or more, not \"inf\"" + use},
      {{"f", "-n"}, "switch -n needs a value" + use},
      {{"f", "600"}, "unknown switch 600" + use},
  };
  for (const auto& [args, message] : cases) {
    try {
      parse_options(args);
      // Every case has a second argument, which is what this message prints.
      ADD_FAILURE() << "accepted " << args[1];
    } catch (const OptionsError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// Writing the solution would destroy the problem: the same name, or a link.
TEST(Options, RefusesASolutionFileThatIsTheProblemFile) {
  testing_support::TempDir dir;
  const std::string problem = dir.write("y_in.txt", "# c\n");
  // Accepted while no y_in.sol exists yet, because a missing name is no other file.
  EXPECT_NO_THROW(parse_options({problem}));
  std::filesystem::create_symlink(problem, dir.file("y_in.sol"));
  // The problem file, now linked from its own solution name, and x.sol, whose solution name is
  // itself. Both are refused by the file check before "-t 60" is read.
  for (const std::string& name : {problem, dir.file("x.sol")}) {
    try {
      parse_options({name, "-t", "60"});
      ADD_FAILURE() << "accepted " << name;
    } catch (const OptionsError& e) {
      EXPECT_NE(std::string(e.what()).find("is the problem file " + name + " itself"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quorv
