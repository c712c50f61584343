#pragma once

namespace quillby {

// The running application object.
class Application {
 public:
  virtual ~Application() = default;

  // Brings the application to the front, before it shows a window or panel of its own.
  virtual void activate() = 0;
  // Quits through the application's normal termination path.
  virtual void terminate() = 0;
};

}  // namespace quillby
