#pragma once

namespace quillby {

// The running application object.
class Application {
 public:
  virtual ~Application() = default;

  // Brings the application to the front.
  virtual void activate(bool ignoringOtherApps) = 0;
  // Quits through the application's normal termination path.
  virtual void terminate() = 0;
};

}  // namespace quillby
