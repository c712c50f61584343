#include "backends/gettext/plural_forms.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quillby {

// A recursive descent over the expression, one function a precedence level, as C binds them.
// Every way back into the top (parentheses, ?:, !) counts a level of depth, so the recursion is
// bounded whatever the text, and every node counts towards the limit.
// NOLINTBEGIN(misc-no-recursion): nested expressions, at most maxDepth levels deep.
class PluralForms::Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The tree, its root last; none where the text is not one whole expression within the limits.
  std::optional<std::vector<Node>> parse() {
    const auto root = conditional();
    skipSpace();
    if (!root || position_ != text_.size()) return std::nullopt;
    return std::move(nodes_);
  }

 private:
  using Index = std::optional<std::uint16_t>;

  // Counts one level of nesting while it lives; deeper() tells whether that went past the limit.
  class Level {
   public:
    explicit Level(std::size_t& depth) : depth_(depth) { ++depth_; }
    ~Level() { --depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool tooDeep() const { return depth_ > maxDepth; }

   private:
    std::size_t& depth_;
  };

  struct Binary {
    std::string_view token;
    Op op;
    std::size_t level;  // how loosely it binds: || at 0, * / % at 5
  };
  static constexpr std::size_t levels = 6;
  // A longer token before its prefix ("<=" before "<").
  static constexpr std::array<Binary, 13> binaries{{{"||", Op::logicalOr, 0},
                                                    {"&&", Op::logicalAnd, 1},
                                                    {"==", Op::equal, 2},
                                                    {"!=", Op::notEqual, 2},
                                                    {"<=", Op::lessOrEqual, 3},
                                                    {">=", Op::greaterOrEqual, 3},
                                                    {"<", Op::less, 3},
                                                    {">", Op::greater, 3},
                                                    {"+", Op::add, 4},
                                                    {"-", Op::subtract, 4},
                                                    {"*", Op::multiply, 5},
                                                    {"/", Op::divide, 5},
                                                    {"%", Op::remainder, 5}}};

  Index conditional() {
    const Level nested(depth_);
    if (nested.tooDeep()) return std::nullopt;
    const auto test = binary(0);
    if (!test || !take("?")) return test;
    const auto yes = conditional();
    if (!yes || !take(":")) return std::nullopt;
    const auto no = conditional();
    if (!no) return std::nullopt;
    return add(Op::conditional, 0, {*test, *yes, *no});
  }

  Index binary(std::size_t level) {
    if (level == levels) return unary();
    auto left = binary(level + 1);
    while (left) {
      const auto* const found =
          std::find_if(binaries.begin(), binaries.end(),
                       [&](const Binary& b) { return b.level == level && take(b.token); });
      if (found == binaries.end()) break;
      const auto right = binary(level + 1);
      if (!right) return std::nullopt;
      left = add(found->op, 0, {*left, *right, 0});
    }
    return left;
  }

  Index unary() {
    skipSpace();
    if (text_.substr(position_, 2) != "!=" && take("!")) {
      const Level nested(depth_);
      if (nested.tooDeep()) return std::nullopt;
      const auto operand = unary();
      if (!operand) return std::nullopt;
      return add(Op::logicalNot, 0, {*operand, 0, 0});
    }
    return primary();
  }

  Index primary() {
    skipSpace();
    if (take("n")) return add(Op::variable, 0, {});
    if (take("(")) {
      const auto inner = conditional();
      if (!inner || !take(")")) return std::nullopt;
      return inner;
    }
    return number();
  }

  Index number() {
    unsigned long value = 0;
    const std::size_t start = position_;
    constexpr auto most = std::numeric_limits<unsigned long>::max();
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
      const auto digit = static_cast<unsigned long>(text_[position_] - '0');
      if (value > (most - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
      ++position_;
    }
    if (position_ == start) return std::nullopt;
    return add(Op::number, value, {});
  }

  Index add(Op op, unsigned long value, std::array<std::uint16_t, 3> operands) {
    if (nodes_.size() >= maxNodes) return std::nullopt;
    nodes_.push_back({op, value, operands});
    return static_cast<std::uint16_t>(nodes_.size() - 1);
  }

  void skipSpace() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
      ++position_;
    }
  }

  bool take(std::string_view token) {
    skipSpace();
    if (text_.substr(position_, token.size()) != token) return false;
    position_ += token.size();
    return true;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t depth_ = 0;
  std::vector<Node> nodes_;
};
// NOLINTEND(misc-no-recursion)

namespace {

// "nplurals=N" as N, from text; none where it is not there or no count.
std::optional<std::size_t> formCount(std::string_view text) {
  constexpr std::string_view key = "nplurals=";
  constexpr std::size_t maxCount = 1000;
  const auto at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t count = 0;
  std::size_t position = at + key.size();
  const std::size_t start = position;
  while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
    count = count * 10 + static_cast<std::size_t>(text[position] - '0');
    // No language has so many forms: a damaged header.
    if (count > maxCount) return std::nullopt;
    ++position;
  }
  if (position == start || count == 0) return std::nullopt;
  return count;
}

}  // namespace

PluralForms::PluralForms() {
  // n != 1
  nodes_ = {{Op::variable, 0, {}}, {Op::number, 1, {}}, {Op::notEqual, 0, {0, 1, 0}}};
}

std::optional<PluralForms> PluralForms::parse(std::string_view text) {
  const auto count = formCount(text);
  constexpr std::string_view key = "plural=";
  const auto at = text.find(key);
  if (!count || at == std::string_view::npos) return std::nullopt;
  auto expression = text.substr(at + key.size());
  expression = expression.substr(0, expression.find_first_of(";\n"));
  auto nodes = Parser(expression).parse();
  if (!nodes) return std::nullopt;
  PluralForms rule;
  rule.nodes_ = std::move(*nodes);
  rule.count_ = *count;
  return rule;
}

PluralForms PluralForms::fromHeader(std::string_view header) {
  constexpr std::string_view key = "Plural-Forms:";
  std::size_t line = 0;
  while (line < header.size()) {
    const auto end = std::min(header.find('\n', line), header.size());
    const auto text = header.substr(line, end - line);
    if (text.starts_with(key)) return parse(text.substr(key.size())).value_or(PluralForms());
    line = end + 1;
  }
  return {};
}

std::size_t PluralForms::formFor(unsigned long n) const {
  const auto form = evaluate(n);
  return form && *form < count_ ? static_cast<std::size_t>(*form) : 0;
}

namespace {

using Value = std::optional<unsigned long>;

Value truth(bool holds) {
  return holds ? 1 : 0;
}

}  // namespace

std::optional<unsigned long> PluralForms::arithmetic(Op op, unsigned long a, unsigned long b) {
  switch (op) {
    case Op::multiply:
      return a * b;
    case Op::divide:
      return b == 0 ? Value() : a / b;
    case Op::remainder:
      return b == 0 ? Value() : a % b;
    case Op::add:
      return a + b;
    case Op::subtract:
      return a - b;
    case Op::less:
      return truth(a < b);
    case Op::greater:
      return truth(a > b);
    case Op::lessOrEqual:
      return truth(a <= b);
    case Op::greaterOrEqual:
      return truth(a >= b);
    case Op::equal:
      return truth(a == b);
    case Op::notEqual:
      return truth(a != b);
    default:
      return std::nullopt;
  }
}

// Every node after its operands, so one pass from the first evaluates the root last. A node whose
// evaluation fails (a division by zero) fails only what uses its value: ?:, && and || use an
// operand only as C would evaluate it.
std::optional<unsigned long> PluralForms::evaluate(unsigned long n) const {
  std::vector<Value> values(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    const Value& first = values[node.operand[0]];
    const Value& second = values[node.operand[1]];
    switch (node.op) {
      case Op::number:
        values[i] = node.value;
        break;
      case Op::variable:
        values[i] = n;
        break;
      case Op::logicalNot:
        values[i] = first ? truth(*first == 0) : Value();
        break;
      case Op::conditional:
        values[i] = first ? values[node.operand[*first != 0 ? 1 : 2]] : Value();
        break;
      case Op::logicalAnd:
      case Op::logicalOr: {
        // The right operand counts only where the left does not decide.
        const bool decides = first && (*first != 0) == (node.op == Op::logicalOr);
        const Value& deciding = decides ? first : second;
        values[i] = first && deciding ? truth(*deciding != 0) : Value();
        break;
      }
      default:
        values[i] = first && second ? arithmetic(node.op, *first, *second) : Value();
        break;
    }
  }
  return values.back();
}

}  // namespace quillby
