#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

// A question put to the user in a dialog of its own, as the application words it. One without
// buttons only tells something, and is acknowledged.
struct Question {
  // The symbol the dialog shows beside its text.
  enum class Style { warning, informational, critical };

  std::string title;
  std::string text;
  Style style = Style::warning;
  // In the order they are added; with none the platform shows its single default button.
  std::vector<std::string> buttons;
  // A "Don't ask again" box with this label, none for no box; an empty label takes the platform's
  // usual words.
  std::optional<std::string> dontAskAgainLabel;

  bool operator==(const Question&) const = default;
};

// How the user answered.
struct Answer {
  // The button pressed, by its index in the question's buttons (0: the first). A question without
  // buttons shows the platform's single default button, which answers 0.
  std::size_t button = 0;
  // Whether the "Don't ask again" box was ticked.
  bool dontAskAgain = false;

  bool operator==(const Answer&) const = default;
};

// Asks the user, in front of everything else, and waits for the answer.
class Questions {
 public:
  virtual ~Questions() = default;

  // Returns once the user has answered.
  virtual Answer ask(const Question& question) = 0;
};

}  // namespace quillby
