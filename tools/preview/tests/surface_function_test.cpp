// The preview's built-in node functions, by name and on every build.
#include "tools/preview/inputs/surface_function.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/preview/inputs/expression_function.h"

namespace {

// Each function is sampled at 61 x 61 points, 0.1 apart, from -3 to 3 on both axes, which is the
// default range.
TEST(BuiltInFunctions, StayWithinTheirRangeOverTheDefaultSquare) {
    ASSERT_EQ(builtInFunctionNames(), "peaks, ripple, saddle, waves");
    for (int k = 0; k < kBuiltInFunctionCount; ++k) {
        // Both start beyond the expected values, so the first sample replaces them.
        double low = 1e300, high = -1e300;
        for (int i = 0; i <= 60; ++i) {
            for (int j = 0; j <= 60; ++j) {
                const double z = kBuiltInFunctions[k].evaluate(-3.0 + 0.1 * j, -3.0 + 0.1 * i);
                low = std::min(low, z);
                high = std::max(high, z);
            }
        }
        // Names the function in a failure, as the checks below are the same for all of them.
        SCOPED_TRACE(kBuiltInFunctions[k].name);
        EXPECT_GE(low, -0.85);
        EXPECT_LE(high, 0.85);
        EXPECT_GT(high - low, 0.5);  // not flat: each has something to show
    }
}

TEST(BuiltInFunctions, AreFoundByNameAndCompiledOnEveryBuild) {
    EXPECT_EQ(findBuiltInFunction("unknown"), nullptr);
    const BuiltInFunction *saddle = findBuiltInFunction("saddle");
    ASSERT_NE(saddle, nullptr);
    // The two axes give opposite signs, so swapped arguments would fail.
    EXPECT_DOUBLE_EQ(saddle->evaluate(3.0, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(saddle->evaluate(0.0, 3.0), -0.5);

    SurfaceFunction function;
    std::string error;
    ASSERT_TRUE(compileSurfaceFunction("peaks", function, error)) << error;
    // Compiling the bare name must give exactly the value of the table's function, hence no
    // tolerance.
    EXPECT_EQ(function(0.5, -1.25), findBuiltInFunction("peaks")->evaluate(0.5, -1.25));
    // The classic landscape's highest peak, scaled by a tenth.
    EXPECT_NEAR(function(-0.0093, 1.5814), 0.81062, 1e-5);
}

}  // namespace
