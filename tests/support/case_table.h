#pragma once

#include <gtest/gtest.h>

namespace quillby::testing {

// Runs check over a table of cases, each failure under its case's name (its member `name`).
template <class Cases, class Check>
void forEachCase(const Cases& cases, Check check) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c);
  }
}

}  // namespace quillby::testing
