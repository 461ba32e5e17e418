// What filesocp.exe says when memory runs out in its steps that grow with the
// pedigree, and the proportions file that needs no memory of its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "filesocp/formulation.h"
#include "filesocp/proportions.h"
#include "support/failing_allocations.h"
#include "support/temp_dir.h"

namespace {

constexpr size_t kOneMegabyte = 1 << 20;

// `n` founders, the first five of them candidates.
filesocp::ConeRecords founders(int n) {
  filesocp::ConeRecords r;
  const auto size = static_cast<size_t>(n) + 1;
  r.female.assign(size, 0);
  r.male.assign(size, 0);
  r.ebv.assign(size, 1.0);
  r.max.assign(size, 0);
  r.min.assign(size, 0);
  for (size_t i = 1; i <= 5; ++i) r.max[i] = 2;
  return r;
}

std::string failure(const std::function<void()>& step) {
  try {
    step();
  } catch (const filesocp::OutOfMemory& e) {
    return e.what();
  }
  return "no failure";
}

TEST(FilesocpMemory, AFailedStepSaysWhatAndAboutHowLarge) {
  const filesocp::ConeRecords r = founders(300000);
  const filesocp::Formulation f;
  const std::vector<double> x;
  testing_support::FailingAllocations fail(kOneMegabyte);
  // The program's size follows what it holds: here the records' index arrays
  // (17 bytes a record), not a program in which every record is a candidate.
  EXPECT_EQ(failure([&] { filesocp::formulate(r, 10, 0.1); }),
            "not enough memory for the conic program of 300000 records (about 5.1 MB)");
  EXPECT_EQ(failure([&] { filesocp::shares(f, r, x); }),
            "not enough memory for the shares of 300000 records (about 2.4 MB)");
}

TEST(FilesocpMemory, ProportionsOfManyRecordsNeedNoMemoryOfTheirSize) {
  testing_support::TempDir dir;
  std::vector<double> share(200001, 0.0);
  share[1] = 2.5;
  share[200000] = 0.125;
  const std::string path = dir.file("t_socp_out.txt");
  {
    testing_support::FailingAllocations fail(kOneMegabyte);
    ASSERT_NO_THROW(filesocp::write_proportions(path, share));
  }
  const std::string text = dir.read("t_socp_out.txt");
  EXPECT_EQ(text.substr(0, 35), "Record Share_of_census\n1 2.5\n2 0\n3 ");
  EXPECT_EQ(text.substr(text.size() - 23), "\n199999 0\n200000 0.125\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 200001);
}

}  // namespace
