#pragma once

#include "ports/catalog.h"
#include "ports/questions.h"
#include "text/language.h"

namespace quillby {

// Questions as task dialogs (common controls 6, which the program's manifest asks for), the
// "Don't ask again" box their verification check box. A dialog that asks carries the question's
// icon, one that only tells the icon of its style.
class TaskDialogQuestions final : public Questions {
 public:
  static constexpr const char* defaultDontAskAgainLabel = N_("Do not show this message again");

  explicit TaskDialogQuestions(Language language) : language_(std::move(language)) {}

  Answer ask(const Question& question) override;

 private:
  Language language_;
};

}  // namespace quillby
