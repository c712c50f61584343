#include "backends/windows/desktop/task_dialog_questions.h"

#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <string>
#include <vector>

#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

constexpr int firstButton = 100;

// Found at run time: with the manifest's common controls 6 it is there, and a program without
// them (a test) still starts and asks through a message box.
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogFunction taskDialog() {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return nullptr;
  return reinterpret_cast<
      TaskDialogFunction>(  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

PCWSTR iconOf(const Question& question) {
  if (question.buttons.size() > 1) return IDI_QUESTION;
  switch (question.style) {
    case Question::Style::informational:
      return IDI_INFORMATION;
    case Question::Style::critical:
      return IDI_ERROR;
    case Question::Style::warning:
      break;
  }
  return IDI_WARNING;
}

}  // namespace

Answer TaskDialogQuestions::ask(const Question& question) {
  std::vector<std::wstring> titles;
  for (const auto& button : question.buttons) titles.push_back(widen(button));
  // TRANSLATORS: the button of an alert that only tells something.
  if (titles.empty()) titles.push_back(widen(language_.text("OK")));
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    buttons.push_back({firstButton + static_cast<int>(i), titles[i].c_str()});
  }
  const std::wstring windowTitle = L"Quillby";
  const std::wstring title = widen(question.title);
  const std::wstring text = widen(question.text);
  std::wstring box;
  if (const auto& label = question.dontAskAgainLabel) {
    box = widen(label->empty() ? language_.text(defaultDontAskAgainLabel) : *label);
  }

  const std::size_t last = titles.size() - 1;
  const auto function = taskDialog();
  if (function == nullptr) {
    const std::wstring whole = title + L"\n\n" + text;
    const UINT type = titles.size() > 1 ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONWARNING;
    const int pressed =
        MessageBoxW(nullptr, whole.c_str(), windowTitle.c_str(), type | MB_SETFOREGROUND);
    return {.button = pressed == IDOK ? 0 : last, .dontAskAgain = false};
  }

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  // Esc and the close button answer as the last button does.
  config.dwFlags =
      TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.hMainIcon = LoadIconW(nullptr, iconOf(question));
  config.pszWindowTitle = windowTitle.c_str();
  config.pszMainInstruction = title.c_str();
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = firstButton;
  if (!box.empty()) config.pszVerificationText = box.c_str();

  int pressed = 0;
  BOOL ticked = FALSE;
  if (function(&config, &pressed, nullptr, &ticked) != S_OK) return {.button = last};
  Answer answer;
  answer.button = pressed >= firstButton && pressed <= firstButton + static_cast<int>(last)
                      ? static_cast<std::size_t>(pressed - firstButton)
                      : last;
  answer.dontAskAgain = ticked != FALSE;
  return answer;
}

}  // namespace quillby
