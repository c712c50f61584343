#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillby {

// Which of a translation's forms a count takes: the rule a catalogue's header states as
// "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : ...);", an expression in C's
// syntax over unsigned integers (n, decimal numbers, ! * / % + - < > <= >= == != && || ?: and
// parentheses). The expression comes from a file: it is read into a tree of at most maxNodes
// nodes and maxDepth nested levels, so that no rule can exhaust the stack or run long, and a
// division by zero is a rule that fails for that n, not a trap.
class PluralForms {
 public:
  static constexpr std::size_t maxNodes = 256;
  static constexpr std::size_t maxDepth = 32;

  // English's rule: two forms, the first for 1 and the second for every other count.
  PluralForms();

  // The rule in a header's "Plural-Forms:" line; English's where it has none, or one that does
  // not read as a rule (the C library's choice too).
  static PluralForms fromHeader(std::string_view header);
  // The rule in "nplurals=N; plural=EXPR;"; none where it does not read as one.
  static std::optional<PluralForms> parse(std::string_view text);

  // How many forms the rule's language has, at least 1.
  std::size_t count() const { return count_; }
  // The form for n, below count(): the first where the rule gives a form past the last, or
  // cannot be evaluated for n.
  std::size_t formFor(unsigned long n) const;

 private:
  enum class Op : std::uint8_t {
    number,
    variable,
    logicalNot,
    multiply,
    divide,
    remainder,
    add,
    subtract,
    less,
    greater,
    lessOrEqual,
    greaterOrEqual,
    equal,
    notEqual,
    logicalAnd,
    logicalOr,
    conditional
  };
  struct Node {
    Op op = Op::number;
    unsigned long value = 0;  // a number's
    // Operands, as indices into the tree's nodes: one for !, three for ?:, two for the rest.
    std::array<std::uint16_t, 3> operand{};
  };
  class Parser;

  std::optional<unsigned long> evaluate(unsigned long n) const;
  // An arithmetic or comparing operator on two values; none for a division by zero.
  static std::optional<unsigned long> arithmetic(Op op, unsigned long a, unsigned long b);

  std::vector<Node> nodes_;  // the root last
  std::size_t count_ = 2;
};

}  // namespace quillby
