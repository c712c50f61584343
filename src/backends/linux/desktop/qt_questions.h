#pragma once

#include <QString>
#include <utility>

#include "backends/linux/desktop/title_bars.h"
#include "ports/catalog.h"
#include "ports/questions.h"
#include "text/language.h"

namespace quillby {

// Questions as QMessageBox: the buttons left to right in the question's order, the first the
// default and, with more than one, the last the one that Escape or closing the window presses. The
// words it adds of its own (the button of a question that names none, the "Don't ask again" box's)
// are in language. Its title bar has at most a close button: titleBars says who draws it.
class QtQuestions final : public Questions {
 public:
  explicit QtQuestions(Language language, TitleBars titleBars = TitleBars::desktops)
      : language_(std::move(language)), titleBars_(titleBars) {}

  Answer ask(const Question& question) override;

  // The text with its paths (words with a "/") made unbreakable: a dialog wraps its lines, and a
  // path broken in two ("/home/ name") no longer reads as one.
  static QString keptWhole(const QString& text);

  // The "Don't ask again" box's label when the question gives an empty one.
  static constexpr const char* defaultDontAskAgainLabel = N_("Do not show this message again");

 private:
  Language language_;
  TitleBars titleBars_;
};

}  // namespace quillby
