/*
 * Shows read-only text in a top-level window whose client area is filled, up to a margin, by one
 * multiline edit control. The Win32 window is made at the first show() and is hidden, not
 * destroyed, when the user closes it, so later calls find it again. Text and title set before then
 * are kept in the settings, from which create() takes them. Size and DPI messages come back
 * through onMessage(), which fits the edit control and its font again. The About window is built
 * on the same class and refreshes its contents each time it is shown.
 */
#include "backends/windows/desktop/text_window_win32.h"

#include <cmath>
#include <utility>

#include "backends/windows/desktop/owned_window.h"
#include "backends/windows/wide_text.h"
#include "text/version_line.h"

namespace quillby {
namespace {

constexpr const wchar_t* windowClass = L"QuillbyTextWindow";
constexpr int margin = 12;  // logical pixels around the text

// The edit control's lines end in CR LF.
std::wstring withCrLf(const std::string& text) {
  std::wstring out;
  // Expects bare line feeds: "a\nb" becomes "a\r\nb".
  for (const wchar_t c : widen(text)) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

}  // namespace

TextWindowWin32::TextWindowWin32(TextWindowSettings settings, Look look)
    : settings_(std::move(settings)), look_(look) {}

// The window goes first, taking its child edit control with it, because that control uses the font
// until then.
TextWindowWin32::~TextWindowWin32() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void TextWindowWin32::create() {
  DWORD style = WS_OVERLAPPED | WS_CAPTION;
  // Without the system menu the title bar has no close button either.
  if (settings_.closable) style |= WS_SYSMENU;
  if (settings_.resizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  const std::wstring title = widen(settings_.title);
  window_ = OwnedWindow::create(windowClass, OwnedWindow::procedure<TextWindowWin32>, title.c_str(),
                                style, this);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (window_ == nullptr) return;
  DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  // A text to read through scrolls; a few centred lines (About) fit as they are.
  editStyle |= look_.centred ? ES_CENTER : WS_VSCROLL;
  // Made with no size; layout() places it once the window has its final one.
  edit_ =
      CreateWindowExW(0, L"EDIT", L"", editStyle, 0, 0, 0, 0, window_, nullptr, instance, nullptr);
  const std::wstring text = withCrLf(settings_.text);
  SetWindowTextW(edit_, text.c_str());

  // The size asked for is the text's area; the frame goes around it, at the window's DPI.
  const UINT dpi = GetDpiForWindow(window_);
  // Needs edit_ to exist, since it sends the font there.
  applyFont(dpi);
  // The margin is added on both sides before scaling, so a width of 380 asks for 380 + 2 * 12 =
  // 404 logical pixels.
  RECT area{0, 0, OwnedWindow::scaled(settings_.width + 2 * margin, dpi),
            OwnedWindow::scaled(settings_.height + 2 * margin, dpi)};
  AdjustWindowRectExForDpi(&area, style, FALSE, 0, dpi);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // Centred on the screen of the cursor, where the user just chose the menu's row.
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // The work area leaves out the taskbar and need not start at 0 on a second monitor, hence the
  // added origin: from 0 to 1920, a window 600 wide starts at 660.
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // WM_SIZE comes only when the size changes; this call places the edit control in either case.
  layout();
}

void TextWindowWin32::applyFont(UINT dpi) {
  if (font_ != nullptr) DeleteObject(font_);
  // There are 72 points to an inch, so 12 points at 96 DPI make 16 pixels. The negative sign asks
  // for that height of the characters themselves, without the leading a positive one would
  // include.
  const int height = -static_cast<int>(std::lround(look_.font.size * dpi / 72.0));
  const bool fixed = look_.font.design == Font::Design::monospaced;
  font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                      (fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS),
                      fixed ? L"Consolas" : L"Segoe UI");
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);  // NOLINT: Win32's form
}

void TextWindowWin32::layout() {
  // A size message can arrive while the window is being created, before the edit control exists.
  if (window_ == nullptr || edit_ == nullptr) return;
  RECT client{};
  GetClientRect(window_, &client);
  // The DPI is asked for each time, so the margin follows the window to another monitor.
  const int inset = OwnedWindow::scaled(margin, GetDpiForWindow(window_));
  MoveWindow(edit_, inset, inset, client.right - 2 * inset, client.bottom - 2 * inset, TRUE);
}

void TextWindowWin32::show() {
  if (window_ == nullptr) create();
  // When the window could not be made nothing is shown, and the next call tries again.
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

void TextWindowWin32::setText(const std::string& text) {
  // Kept even without a window, so that create() starts with the latest text.
  settings_.text = text;
  if (edit_ != nullptr) SetWindowTextW(edit_, withCrLf(text).c_str());
}

void TextWindowWin32::setTitle(const std::string& title) {
  settings_.title = title;
  if (window_ != nullptr) SetWindowTextW(window_, widen(title).c_str());
}

LRESULT TextWindowWin32::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The default handling would destroy the window and leave window_ and edit_ pointing at
      // nothing.
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_SIZE:
      layout();
      return 0;
    case WM_DPICHANGED:
      // The high word is the new DPI, and lParam points to the place Windows suggests at that DPI.
      applyFont(HIWORD(wParam));
      OwnedWindow::takeSuggestedPlace(window_, lParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      // A read-only edit draws on the window's own colour, as text to read does.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));  // NOLINT
      // Windows fills the control's background with the returned brush. It is a system brush,
      // which must not be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));      // NOLINT
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

std::shared_ptr<TextWindow> TextWindowsWin32::make(const TextWindowSettings& settings) {
  // The default look: monospaced at 12 points, not centred and therefore with a scroll bar.
  return std::make_shared<TextWindowWin32>(settings, TextWindowWin32::Look{});
}

void AboutWindowWin32::show(const AboutOptions& options) {
  // TRANSLATORS: the title of the About window; %s is the application's name.
  const std::string title = language_.text("About %s", {"Quillby"});
  std::string text = "Quillby\n";
  // An empty version line is left out altogether, so no blank line stands in its place.
  if (const auto version = versionLine(options.applicationVersion, options.version, language_);
      !version.empty()) {
    text += version + "\n";
  }
  text += "\n" + options.credits.text;
  if (!window_) {
    window_ = std::make_unique<TextWindowWin32>(
        TextWindowSettings{
            .title = title, .text = text, .width = 380, .height = 190, .closable = true},
        TextWindowWin32::Look{.font = options.credits.font, .centred = true});
  }
  // Later calls reuse the window with the font and size of the first one; only title and text are
  // refreshed. On the first call no Win32 window exists yet, so these two only store the values
  // for show().
  window_->setTitle(title);
  window_->setText(text);
  window_->show();
}

}  // namespace quillby
