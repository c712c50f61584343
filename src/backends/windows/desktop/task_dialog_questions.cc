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
  const FARPROC found = GetProcAddress(controls, "TaskDialogIndirect");
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): what GetProcAddress is for
  return reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(found));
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

// What a dialog shows, in the words Win32 takes, alive while it is shown.
struct Texts {
  std::wstring windowTitle = L"Quillby";
  std::wstring title;
  std::wstring text;
  std::vector<std::wstring> buttons;
  std::wstring box;  // empty for none
};

// Asked without common controls 6: a message box, OK for the first button, without the box.
Answer askByMessageBox(const Texts& texts) {
  const std::size_t last = texts.buttons.size() - 1;
  const std::wstring whole = texts.title + L"\n\n" + texts.text;
  const UINT type =
      texts.buttons.size() > 1 ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONWARNING;
  const int pressed =
      MessageBoxW(nullptr, whole.c_str(), texts.windowTitle.c_str(), type | MB_SETFOREGROUND);
  return {.button = pressed == IDOK ? 0 : last, .dontAskAgain = false};
}

Answer askByTaskDialog(TaskDialogFunction function, const Texts& texts, PCWSTR icon) {
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (std::size_t i = 0; i < texts.buttons.size(); ++i) {
    buttons.push_back({firstButton + static_cast<int>(i), texts.buttons[i].c_str()});
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  // Esc and the close button answer as the last button does.
  config.dwFlags =
      TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.hMainIcon = LoadIconW(nullptr, icon);  // NOLINT(cppcoreguidelines-pro-type-union-access)
  config.pszWindowTitle = texts.windowTitle.c_str();
  config.pszMainInstruction = texts.title.c_str();
  config.pszContent = texts.text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = firstButton;
  if (!texts.box.empty()) config.pszVerificationText = texts.box.c_str();

  const std::size_t last = buttons.size() - 1;
  int pressed = 0;
  BOOL ticked = FALSE;
  if (function(&config, &pressed, nullptr, &ticked) != S_OK) return {.button = last};
  const bool known = pressed >= firstButton && pressed <= firstButton + static_cast<int>(last);
  return {.button = known ? static_cast<std::size_t>(pressed - firstButton) : last,
          .dontAskAgain = ticked != FALSE};
}

}  // namespace

Answer TaskDialogQuestions::ask(const Question& question) {
  Texts texts{.title = widen(question.title), .text = widen(question.text)};
  for (const auto& button : question.buttons) texts.buttons.push_back(widen(button));
  // TRANSLATORS: the button of an alert that only tells something.
  if (texts.buttons.empty()) texts.buttons.push_back(widen(language_.text("OK")));
  if (const auto& label = question.dontAskAgainLabel) {
    texts.box = widen(label->empty() ? language_.text(defaultDontAskAgainLabel) : *label);
  }
  const auto function = taskDialog();
  return function == nullptr ? askByMessageBox(texts)
                             : askByTaskDialog(function, texts, iconOf(question));
}

}  // namespace quillby
