// decimal_differential_core_test.cpp - the decimal engine against an independent reference.
//
// tests/values/decimal/reference.py draws random operands (up to 31 digits, mixed signs
// and scales, with zeros, powers of ten and runs of nines among them) and computes the
// expected results with Python's decimal module under the runtime's rules. Each case is
// run through the engine, which must give the same text (or overflow, or field bytes)
// and leave a normalised, clean entry. It needs python3, so it runs in the native
// build; decimal_vectors_core_test.cpp runs a stored set of such cases in both builds.
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "values/decimal/case_runner.h"

namespace t60 {
namespace {

std::string script_path() {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/reference.py";
}

TEST(DecimalDifferential, MatchesPythonDecimalOnRandomOperations) {
    const char* seed = std::getenv("T60_DECIMAL_SEED");
    std::string command = "python3 '" + script_path() + "' --count 140000 --seed " + (seed ? seed : "20240611");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::vector<std::string> lines;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) lines.push_back(line);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the reference script failed: " << command;
    const int cases = static_cast<int>(lines.size());
    int failures = 0;
    for (const std::string& case_line : lines) {
        std::string report = dectest::run_case(case_line);
        if (!report.empty() && ++failures <= 20) ADD_FAILURE() << report;
    }
    EXPECT_EQ(failures, 0) << failures << " of " << cases << " cases differ";
    EXPECT_GE(cases, 100000) << "the reference script gave too few cases";
}

}  // namespace
}  // namespace t60

#endif  // !_WIN32
