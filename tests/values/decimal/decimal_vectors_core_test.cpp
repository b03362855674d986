// decimal_vectors_core_test.cpp - stored conformance vectors, in both builds.
//
// tests/values/decimal/vectors.txt holds cases made by reference.py (expected results
// from Python's decimal module under the runtime's rules). The Windows build runs the
// same algorithms with 32-bit registers and the 32-bit divide instruction, so the same
// cases run there as well.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "values/decimal/case_runner.h"

namespace t60 {
namespace {

std::string vectors_path() {
    std::string here = __FILE__;
    size_t slash = here.find_last_of("/\\");
    return here.substr(0, slash + 1) + "vectors.txt";
}

TEST(DecimalVectors, StoredCasesMatch) {
    std::string path = vectors_path();
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr) << "cannot open " << path;
    char line[1024];
    int cases = 0, failures = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (line[0] == '#' || line[0] == '\n') continue;
        ++cases;
        std::string report = dectest::run_case(line);
        if (!report.empty() && ++failures <= 20) ADD_FAILURE() << report;
    }
    std::fclose(file);
    EXPECT_EQ(cases, 3500) << "the vector file is incomplete";
    EXPECT_EQ(failures, 0) << failures << " of " << cases << " cases differ";
}

}  // namespace
}  // namespace t60
