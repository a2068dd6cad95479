/*
 * Compares strings, with no GL context, to check how gl::AdaptShader rewrites a shader's leading
 * version line for ES: a table pins how each result starts and ends, and a separate test looks for
 * the precision lines.
 */
#include <gtest/gtest.h>

#include "platform/render/GL.h"

namespace brim {
namespace {

// Text between the two expected pieces is not compared.
struct Case {
  const char* what;
  const char* source;
  bool es;
  const char* expectStart;  // the adapted source begins with this
  const char* expectEnd;    // and ends with this
};

class ShaderAdaptTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShaderAdaptTest, AdaptsTheVersionLineOnly) {
  const Case& c = GetParam();
  const std::string out = gl::AdaptShader(c.source, c.es);
  // Searching backwards from position 0 can match only at index 0, so this is a starts-with test.
  EXPECT_EQ(out.rfind(c.expectStart, 0), 0u) << c.what << ":\n" << out;
  const std::string end = c.expectEnd;
  // Must stop the test here: with a shorter result the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(out.size(), end.size()) << c.what;
  EXPECT_EQ(out.substr(out.size() - end.size()), end) << c.what;
  // Once adapted for ES, no desktop version line is left.
  if (c.es && std::string(c.source).rfind("#version 330 core\n", 0) == 0)
    EXPECT_EQ(out.find("#version 330"), std::string::npos) << c.what;
}

constexpr const char* kBody = "#version 330 core\nuniform sampler2DShadow uShadow;\nvoid main() {}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderAdaptTest,
    ::testing::Values(
        Case{"desktop keeps the source", kBody, false, "#version 330 core\nuniform", "void main() {}\n"},
        Case{"ES gets its version and precisions", kBody, true, "#version 300 es\nprecision highp float;",
             "uniform sampler2DShadow uShadow;\nvoid main() {}\n"},
        Case{"a source without the desktop line is left alone", "#version 300 es\nvoid main() {}\n", true,
             "#version 300 es\nvoid main() {}\n", "void main() {}\n"},
        Case{"the version must be the first line", "// note\n#version 330 core\nvoid main() {}\n", true,
             "// note\n#version 330 core\n", "void main() {}\n"}));

// Shares the suite name without a clash, since the table's tests are registered under
// Cases/ShaderAdaptTest.
TEST(ShaderAdaptTest, EsDeclaresEveryPrecisionTheShadersNeed) {
  // ES has no default precision for floats in fragment shaders, nor for these samplers.
  const std::string out = gl::AdaptShader(kBody, true);
  // Each line may stand anywhere; only the table fixes the float one straight after the version.
  for (const char* p : {"precision highp float;", "precision highp sampler2DShadow;", "precision highp sampler3D;"})
    EXPECT_NE(out.find(p), std::string::npos) << p;
}

}  // namespace
}  // namespace brim
