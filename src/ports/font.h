/*
 * Describes a font as a plain value of design, size and weight, made by two constexpr factories
 * and compared field by field.
 */
#pragma once

namespace quillby {

// A font of the system's own families.
struct Font {
  enum class Design { system, monospaced };
  enum class Weight { regular };

  Design design = Design::system;
  // In points; a default-constructed font keeps 0 until a size is set.
  double size = 0;
  Weight weight = Weight::regular;

  static constexpr Font system(double points) { return {Design::system, points, Weight::regular}; }
  static constexpr Font monospaced(double points, Weight weight) {
    return {Design::monospaced, points, weight};
  }

  bool operator==(const Font&) const = default;
};

}  // namespace quillby
