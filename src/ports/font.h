#pragma once

namespace quillby {

// A font of the system's own families, in its regular weight, at a size in points.
struct Font {
  enum class Design { system, monospaced };

  Design design = Design::system;
  double size = 0;

  static constexpr Font system(double points) { return {Design::system, points}; }
  static constexpr Font monospaced(double points) { return {Design::monospaced, points}; }

  bool operator==(const Font&) const = default;
};

}  // namespace quillby
