// Expressions in x and y, in which the built-in functions can be called, and their mistakes.
#include "tools/preview/inputs/expression_function.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One SurfaceFunction is compiled into again and again here, and each compile must replace what it
// held before. ASSERT_TRUE stops the test when a compile fails, so that no call is made on a
// function that was never set.
TEST(CompileSurfaceFunction, EvaluatesExpressionsInXAndY) {
    SurfaceFunction function;
    std::string error;
    ASSERT_TRUE(compileSurfaceFunction("sin(3*x)*cos(2*y)", function, error)) << error;
    // In doubles 3 * 0.4 is 1.2000000000000002, not the literal 1.2, so the comparison allows a
    // few units in the last place.
    EXPECT_DOUBLE_EQ(function(0.4, -0.7), std::sin(1.2) * std::cos(-1.4));
    EXPECT_DOUBLE_EQ(function(-2.0, 1.0), std::sin(-6.0) * std::cos(2.0));

    ASSERT_TRUE(compileSurfaceFunction("peaks(x, y) + 0.1*x - pi", function, error)) << error;
    // 0.1 * 0.5 gives the 0.05; peaks is compared with the built-in's own evaluate, so its formula
    // is not repeated here.
    EXPECT_DOUBLE_EQ(function(0.5, 0.25), findBuiltInFunction("peaks")->evaluate(0.5, 0.25) + 0.05 -
                                              3.14159265358979323846);

    // Each compiled function keeps its own variables.
    SurfaceFunction other;
    ASSERT_TRUE(compileSurfaceFunction("x - y", other, error)) << error;
    ASSERT_TRUE(compileSurfaceFunction("x + y", function, error)) << error;
    // `other` is called only after `function` was compiled anew: 5 - 2 = 3 and 5 + 2 = 7 show that
    // neither disturbed the other.
    EXPECT_EQ(other(5.0, 2.0), 3.0);
    EXPECT_EQ(function(5.0, 2.0), 7.0);
    EXPECT_TRUE(std::isnan(other(std::nan(""), 0.0)));
}

// Positions count from 1 and in characters, not bytes: in "(x+y))" the surplus parenthesis is
// character 6.
TEST(CompileSurfaceFunction, SaysWhereAnExpressionGoesWrong) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"sin(3*x", "--function \"sin(3*x\": missing parenthesis at the end"},
        {"x+z", "--function \"x+z\": unknown function or variable \"z\" at character 3"},
        {"foo_2(x) + 1",
         "--function \"foo_2(x) + 1\": unknown function or variable \"foo_2\" at character 1"},
        {"x $ y", "--function \"x $ y\": unexpected character \"$\" at character 3"},
        // A character beyond ASCII is quoted whole and counted once.
        {"\xC3\xA9+\xCF\x80",
         "--function \"\xC3\xA9+\xCF\x80\": unexpected character \"\xC3\xA9\" at character 1"},
        {"x+\xCF\x80",
         "--function \"x+\xCF\x80\": unexpected character \"\xCF\x80\" at character 3"},
        {"x**2", "--function \"x**2\": unexpected operator \"*\" at character 3"},
        {"(x+y))", "--function \"(x+y))\": unexpected parenthesis \")\" at character 6"},
        {"3x", "--function \"3x\": unexpected variable \"x\" at character 2"},
        {"sin(x)*", "--function \"sin(x)*\": unexpected end of expression at the end"},
        {"", "--function \"\": the function is empty"},
        {"  ", "--function \"  \": the function is empty"},
        {"x, y", "--function \"x, y\": gives 2 values separated by commas; one is needed"},
    };
    // A fresh error string for each case keeps an earlier message from passing for this one.
    for (const auto &c : cases) {
        SurfaceFunction function;
        std::string error;
        EXPECT_FALSE(compileSurfaceFunction(c.text, function, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
