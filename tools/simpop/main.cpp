// simpop: writes a simulated breeding population as a data file.
//   simpop --records N --candidates K --seed S [--max M] [--min] [--csv] [--out FILE]
//          [--founders F] [--generation G] [--lines L]
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "simpop/simpop.h"

namespace {

constexpr const char* kUsage =
    "usage: simpop --records N --candidates K --seed S [--max M] [--min] [--csv] [--out FILE]\n"
    "              [--founders F] [--generation G] [--lines L]\n";

// Parses base 10 and rejects empty text and anything after the digits: "12x" and "" both throw,
// naming the flag.
long long number(std::string_view flag, const char* text) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') throw std::invalid_argument(std::string(flag) + ": not a whole number: " + text);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    simpop::Options opt;
    std::string out_path;
    bool have_records = false;
    for (int i = 1; i < argc; ++i) {
      const std::string_view a = argv[i];
      // Takes the argument after the flag and advances i past it, so the loop does not read it
      // again as an option. It throws when the flag comes last.
      auto value = [&]() -> const char* {
        if (i + 1 >= argc) throw std::invalid_argument(std::string(a) + " needs a value");
        return argv[++i];
      };
      if (a == "--records") {
        opt.records = static_cast<int32_t>(number(a, value()));
        have_records = true;
      } else if (a == "--candidates") {
        opt.candidates = static_cast<int32_t>(number(a, value()));
      } else if (a == "--seed") {
        // A negative seed is converted to uint64_t: "--seed -1" gives the largest 64-bit value.
        opt.seed = static_cast<uint64_t>(number(a, value()));
      } else if (a == "--max") {
        opt.max_copies = static_cast<int>(number(a, value()));
      } else if (a == "--founders") {
        opt.founders = static_cast<int32_t>(number(a, value()));
      } else if (a == "--generation") {
        opt.generation = static_cast<int32_t>(number(a, value()));
      } else if (a == "--lines") {
        opt.lines = static_cast<int32_t>(number(a, value()));
      } else if (a == "--min") {
        opt.minimum = true;
      } else if (a == "--csv") {
        opt.csv = true;
      } else if (a == "--out") {
        out_path = value();
      } else if (a == "--help" || a == "-h") {
        // --help returns at once, before the --records check and before any later options are
        // read.
        std::cout << kUsage;
        return 0;
      } else {
        throw std::invalid_argument("unknown option: " + std::string(a));
      }
    }
    // Only --records is required, and candidates default to 0.
    if (!have_records) throw std::invalid_argument("--records is required");
    // Bad counts make simulate throw std::invalid_argument, which the handler below turns into
    // status 2.
    const simpop::Population pop = simpop::simulate(opt);
    if (out_path.empty()) {
      simpop::write_data_file(pop, std::cout, opt);
      std::cout.flush();
      // Flushing first means a failed write to standard output shows up in the stream state and
      // gives status 1.
      return std::cout ? 0 : 1;
    }
    std::ofstream out(out_path);
    if (!out) {
      std::cerr << "simpop: cannot write " << out_path << '\n';
      return 1;
    }
    simpop::write_data_file(pop, out, opt);
    // Closing before the check catches failures in writing out the buffered data.
    out.close();
    if (!out) {
      std::cerr << "simpop: writing " << out_path << " failed\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "simpop: " << e.what() << '\n' << kUsage;
    return 2;
  }
}
