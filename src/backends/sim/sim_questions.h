#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "ports/questions.h"

namespace quillby {

// Questions answered from a script. Each question takes the oldest waiting answer; with none
// waiting it is closed with its last button and the box not ticked.
class SimQuestions : public Questions {
 public:
  struct Asked {
    Question question;
    Answer answer;
    bool operator==(const Asked&) const = default;
  };

  Answer ask(const Question& question) override;

  // Scripting: the next question is answered with this button, by its index in its buttons.
  void answer(std::size_t button, bool ticked = false) { answers_.push_back({button, ticked}); }
  // Runs while the question is up, before it is answered.
  std::function<void(const Question&)> onAsk = [](const Question&) {};

  // Inspection.
  const std::vector<Asked>& asked() const { return asked_; }
  std::vector<Question> questions() const;

 private:
  struct Scripted {
    std::size_t button;
    bool ticked;
  };

  std::deque<Scripted> answers_;
  std::vector<Asked> asked_;
};

}  // namespace quillby
