/*
 * Answers each question at once from the scripted answers and records the two together.
 */
#include "backends/sim/sim_questions.h"

namespace quillby {

Answer SimQuestions::ask(const Question& question) {
  // Runs before an answer is taken, so the handler can still script one for this very question.
  onAsk(question);
  // Three buttons give index 2; with none, 0 avoids wrapping below zero.
  const std::size_t lastButton = question.buttons.empty() ? 0 : question.buttons.size() - 1;
  Scripted next{lastButton, false};
  if (!answers_.empty()) {
    next = answers_.front();
    answers_.pop_front();
  }
  // A scripted tick counts only if the question offers the box.
  const Answer answer{next.button, question.dontAskAgainLabel.has_value() && next.ticked};
  asked_.push_back({question, answer});
  return answer;
}

std::vector<Question> SimQuestions::questions() const {
  std::vector<Question> all;
  for (const auto& asked : asked_) all.push_back(asked.question);
  return all;
}

}  // namespace quillby
