#pragma once

#include <string_view>

namespace quillby {

// Where a bundle lies on the Mac, as far as installing and uninstalling care. Install rules that
// follow the Mac's judge the running copy's place with it.
class InstallLocation {
 public:
  enum Value { applications, readOnlyVolume, translocated, other };

  constexpr InstallLocation(Value value) : value_(value) {}

  constexpr operator Value() const { return value_; }

  // A copy that the user will lose or cannot change: a disk image or a translocated path.
  bool isTemporary() const;

  // Exact, case-sensitive text comparisons; an Applications folder wins over everything else.
  static InstallLocation classify(std::string_view path, std::string_view home,
                                  bool onReadOnlyVolume);

 private:
  Value value_;
};

}  // namespace quillby
