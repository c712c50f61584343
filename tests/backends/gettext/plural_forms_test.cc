/*
 * Checks the reading of a gettext plural rule and the form it gives for a number. Tests call the
 * strict parser, which gives nothing for a rule it cannot read, and the header reader, which falls
 * back to the English rule of two forms in that case. Tables pair rules with numbers and their
 * expected forms, or list rules that must be refused. Very long generated rules check the limits
 * on depth and size from both sides.
 */
#include "backends/gettext/plural_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_table.h"

namespace quillby {
namespace {

using testing::forEachCase;

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(PluralFormsTest, TheRulesLanguagesState) {
  struct Case {
    const char* name;
    std::string rule;
    std::size_t count;
    // Numbers are picked at the edges of a rule. In Russian 111 ends in 1, but 111 % 100 is 11, so
    // it takes form 2 and not 0.
    std::vector<std::pair<unsigned long, std::size_t>> forms;  // n, its form
  };
  // The last cases are about arithmetic. With n = 9 the precedence case is 0 + 18 / 4 - 1 + 0 = 3.
  // With n = 1, n - 2 wraps to the largest unsigned long, which is past the last form and so gives
  // 0. In the division case n = 1 and n = 2 divide by zero, n = 3 gives 1 + 6 = 7, past the last
  // of three forms, and n = 8 gives 1 + 1 = 2.
  const Case cases[] = {
      {"German", "nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
      {"French", "nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}}},
      {"Japanese", "nplurals=1; plural=0;", 1, {{0, 0}, {1, 0}, {7, 0}}},
      {"Russian",
       "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);",
       3,
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {111, 2}, {0, 2}}},
      {"Polish",
       "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       3,
       {{1, 0}, {2, 1}, {5, 2}, {21, 2}, {22, 1}, {12, 2}}},
      {"Czech, parenthesised ?: conditions",
       "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
       3,
       {{1, 0}, {3, 1}, {5, 2}}},
      {"Slovenian",
       "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);",
       4,
       {{1, 0}, {102, 1}, {3, 2}, {204, 2}, {5, 3}, {11, 3}}},
      {"Arabic",
       "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
       "n%100>=11 ? 4 : 5);",
       6,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {110, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}}},
      {"spaced and tabbed, no final ;", "  nplurals=2 ; plural=\tn\t!=\t1", 2, {{1, 0}, {2, 1}}},
      {"! * / + - and C's precedence",
       "nplurals=9; plural=!n + n*2/4 - 1 % 3 + (n == 0);",
       9,
       {{0, 1}, {2, 0}, {4, 1}, {9, 3}}},
      {"a form past the last is the first", "nplurals=2; plural=n;", 2, {{1, 1}, {2, 0}, {5, 0}}},
      {"unsigned arithmetic wraps", "nplurals=3; plural=n-2;", 3, {{2, 0}, {3, 1}, {1, 0}}},
      {"a division by zero is the first",
       "nplurals=3; plural=(n % (n - 1)) + 6 / (n - 2);",
       3,
       {{1, 0}, {2, 0}, {3, 0}, {8, 2}}},
  };
  forEachCase(cases, [](const Case& c) {
    const auto rule = PluralForms::parse(c.rule);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->count(), c.count);
    for (const auto& [n, form] : c.forms) EXPECT_EQ(rule->formFor(n), form) << "n=" << n;
  });
}

TEST(PluralFormsTest, ARuleThatDoesNotReadIsEnglishs) {
  struct Case {
    const char* name;
    std::string rule;
  };
  // The number refused as too large is 2 to the power 64, one more than a 64-bit unsigned long
  // holds. The rules with 100000 repeats are well formed apart from their size; a parser that
  // calls itself for each level would run out of stack on such depth without a limit.
  const Case cases[] = {
      {"empty", ""},
      {"no expression", "nplurals=2;"},
      {"no count", "plural=n != 1;"},
      {"no forms", "nplurals=0; plural=0;"},
      {"a count of no digits", "nplurals=two; plural=n != 1;"},
      {"a count past any language's", "nplurals=99999999999999999999; plural=0;"},
      {"an operand missing", "nplurals=2; plural=n !=;"},
      {"an unclosed parenthesis", "nplurals=2; plural=(n != 1;"},
      {"a ? without its :", "nplurals=2; plural=n ? 1;"},
      {"a : without its branch", "nplurals=2; plural=n ? 1 :;"},
      {"a number past unsigned long", "nplurals=2; plural=n > 18446744073709551616;"},
      {"two operands in a row", "nplurals=2; plural=n n;"},
      {"a bitwise and", "nplurals=2; plural=n & 1;"},
      {"a bitwise or", "nplurals=2; plural=n | 1;"},
      {"a unary minus", "nplurals=2; plural=-n;"},
      {"another variable", "nplurals=2; plural=m != 1;"},
      {"parentheses deeper than the limit",
       "nplurals=2; plural=" + repeated("(", 100000) + "n" + repeated(")", 100000) + ";"},
      {"negations deeper than the limit", "nplurals=2; plural=" + repeated("!", 100000) + "n;"},
      {"conditionals deeper than the limit",
       "nplurals=2; plural=" + repeated("n ? 1 : ", 100000) + "0;"},
      {"more nodes than the limit", "nplurals=2; plural=" + repeated("n + ", 100000) + "n;"},
  };
  forEachCase(cases, [](const Case& c) {
    EXPECT_FALSE(PluralForms::parse(c.rule).has_value());
    // The same rule read through a header must not fail but count as English does: form 0 for 1,
    // form 1 for 0 and 2.
    const auto rule = PluralForms::fromHeader("Plural-Forms: " + c.rule + "\n");
    EXPECT_EQ(rule.count(), 2u);
    EXPECT_EQ(rule.formFor(1), 0u);
    EXPECT_EQ(rule.formFor(0), 1u);
    EXPECT_EQ(rule.formFor(2), 1u);
  });
}

TEST(PluralFormsTest, ARuleWithinTheLimitsReads) {
  // Deep and long as no language needs, but within the bounds.
  const auto nested = PluralForms::parse("nplurals=2; plural=" + repeated("(", 20) + "n != 1" +
                                         repeated(")", 20) + ";");
  ASSERT_TRUE(nested.has_value());
  // Twenty pairs of parentheses change nothing in the value of n != 1.
  EXPECT_EQ(nested->formFor(1), 0u);
  const auto chain = PluralForms::parse("nplurals=3; plural=" + repeated("n * 0 + ", 60) + "n;");
  ASSERT_TRUE(chain.has_value());
  // Each of the 60 repeats adds n * 0, which is zero, so the sum is n itself: 2 gives form 2, the
  // last of three.
  EXPECT_EQ(chain->formFor(2), 2u);
}

TEST(PluralFormsTest, TheHeaderStatesItsRuleOnALineOfItsOwn) {
  // The last line holds a rule under another field name. A search for "nplurals=" through the
  // whole header could pick that up; a count of 3 shows that the line's own name decides.
  const auto rule = PluralForms::fromHeader(
      "Project-Id-Version: quillby\n"
      "Content-Type: text/plain; charset=UTF-8\n"
      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\n"
      "X-Generator: nplurals=5; plural=4;\n");
  EXPECT_EQ(rule.count(), 3u);
  EXPECT_EQ(rule.formFor(2), 1u);
  EXPECT_EQ(rule.formFor(3), 2u);

  // A header without a Plural-Forms line gives the same English rule as one that cannot be read.
  const auto none = PluralForms::fromHeader("Project-Id-Version: quillby\n");
  EXPECT_EQ(none.count(), 2u);
  EXPECT_EQ(none.formFor(1), 0u);
  EXPECT_EQ(none.formFor(3), 1u);
}

}  // namespace
}  // namespace quillby
