/*
 * Converts between UTF-8 and UTF-16 through Windows' own functions, and builds the text of system
 * errors on top of that. Each conversion calls Windows twice, first to measure and then to fill a
 * string of exactly that length. Lengths are passed explicitly, so the text needs no terminating
 * NUL.
 */
#include "backends/windows/wide_text.h"

#include <windows.h>

namespace quillby {

std::wstring widen(std::string_view text) {
  // The converter refuses a length of 0, so empty text is answered before it is asked.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string systemMessage(unsigned long code) {
  // FormatMessage allocates the buffer itself; it belongs to this function, which copies it and
  // then gives it to LocalFree.
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0,
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the call's own convention
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
  if (buffer != nullptr) LocalFree(buffer);
  // The full stop goes too, so that the text fits inside a sentence: "Access is denied." with its
  // line break becomes "Access is denied".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : narrow(text);
}

}  // namespace quillby
