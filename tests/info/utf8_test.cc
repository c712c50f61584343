/*
 * Runs Utf8::isValid over one sample for each kind of well-formed or malformed sequence, from
 * empty text to overlong forms, surrogates and characters cut short.
 */
#include "info/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

struct Case {
  std::string name;
  std::string bytes;
  bool valid;
};

class Utf8Validity : public testing::TestWithParam<Case> {};

TEST_P(Utf8Validity, AcceptsOnlyWellFormedText) {
  EXPECT_EQ(Utf8::isValid(GetParam().bytes), GetParam().valid);
}

// The sample with a zero byte gives its length of 3, since a string built from the bare literal
// would end at "a". CutInMiddle is written as two literals because "a" is a hexadecimal digit and
// would otherwise join the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Samples, Utf8Validity,
    testing::Values(
        Case{"Empty", "", true}, Case{"Ascii", "MIT License\n", true},
        Case{"Nul", std::string("a\0b", 3), true}, Case{"TwoBytes", "\xC2\xA9 2026", true},
        Case{"Ellipsis", "License\xE2\x80\xA6", true}, Case{"FourBytes", "\xF0\x9F\x8E\xA7", true},
        Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true},
        Case{"Latin1Copyright", "\xA9 2026", false}, Case{"LoneContinuation", "a\x80", false},
        Case{"OverlongSlash", "\xC0\xAF", false}, Case{"OverlongThree", "\xE0\x80\xAF", false},
        Case{"OverlongFour", "\xF0\x80\x80\xAF", false}, Case{"Surrogate", "\xED\xA0\x80", false},
        Case{"PastUnicode", "\xF4\x90\x80\x80", false}, Case{"LeadF5", "\xF5\x80\x80\x80", false},
        Case{"CutAtEnd", "ok\xE2\x80", false},
        Case{"CutInMiddle",
             "\xE2\x80"
             "a",
             false},
        Case{"ByteFF", "\xFF", false}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace quillby
