#pragma once

#include <cstdio>
#include <cstdlib>

namespace quillby::fuzz {

// A broken invariant must stop the fuzzer with a crash it saves, and say which one it was.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace quillby::fuzz
