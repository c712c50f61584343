/*
 * Reads a file to its end in chunks, repeating a read that a signal interrupted.
 */
#include "backends/linux/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quillby {

std::optional<std::string> fileContents(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  std::array<char, 4096> chunk{};
  ssize_t got = 0;
  while ((got = ::read(fd, chunk.data(), chunk.size())) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    content.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  // got is 0 at the end of the file and negative after a failure, when the part already read is
  // dropped.
  if (got < 0) return std::nullopt;
  return content;
}

}  // namespace quillby
