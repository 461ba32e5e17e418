#include "quorv/options.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(Options, DefaultsAndTheSwitchesInTheirNumberTexts) {
  Options d = parse_options({"a_in.txt"});
  EXPECT_EQ(d.limits.seconds, 7200);
  EXPECT_EQ(d.limits.nodes, 10000);
  EXPECT_EQ(d.limits.gap_percent, 0.5);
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

}  // namespace
}  // namespace quorv
