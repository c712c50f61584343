/*
 * Keeps a tree of files and folders as one flat map from path to content, where none as content
 * marks a folder. Trash and copy work on every item at or below a path. Changes first look for a
 * scripted error, then act and log the operation, so a failed attempt leaves both items and log
 * untouched.
 */
#include "backends/sim/sim_file_system.h"

#include <algorithm>

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Whether path is base itself or lies below it, compared component by component.
bool isWithin(const fs::path& path, const fs::path& base) {
  // Whole components are compared, so /Users/ab is not within /Users/a, though its text starts the
  // same way.
  return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

}  // namespace

std::optional<bool> SimFileSystem::isOnReadOnlyVolume(const fs::path& path) const {
  if (unanswered_.contains(path)) return std::nullopt;
  return std::any_of(readOnly_.begin(), readOnly_.end(),
                     [&](const fs::path& mount) { return isWithin(path, mount); });
}

bool SimFileSystem::exists(const fs::path& path) const {
  return items_.contains(path);
}

std::optional<std::string> SimFileSystem::moveToTrash(const fs::path& path) {
  if (const auto error = trashErrors_.find(path); error != trashErrors_.end()) {
    return error->second;
  }
  // Collected before erasing, as the loop must not erase from the map it walks. A folder that was
  // never added itself still counts if something lies below it.
  const auto gone = itemsBelow(path);
  if (gone.empty()) return "The item \"" + path.filename().string() + "\" couldn't be found.";
  for (const auto& item : gone) items_.erase(item);
  operations_.push_back(Operation::trash(path));
  return std::nullopt;
}

std::optional<std::string> SimFileSystem::copy(const fs::path& from, const fs::path& to) {
  if (const auto error = copyErrors_.find(to); error != copyErrors_.end()) return error->second;
  if (exists(to)) return "An item named \"" + to.filename().string() + "\" already exists.";
  const auto copied = itemsBelow(from);
  if (copied.empty()) return "The item \"" + from.filename().string() + "\" couldn't be found.";
  for (const auto& item : copied) {
    // The item itself needs its own case: its relative path is ".", which would give the key to/.
    // instead of to. Copying /a to /b puts /a/x at /b/x.
    items_[item == from ? to : to / item.lexically_relative(from)] = items_.at(item);
  }
  operations_.push_back(Operation::copy(from, to));
  return std::nullopt;
}

std::optional<std::string> SimFileSystem::writeFile(const fs::path& path,
                                                    const std::string& content) {
  if (const auto error = writeErrors_.find(path); error != writeErrors_.end()) {
    return error->second;
  }
  // Replaces whatever was there, and asks for no parent folder.
  items_[path] = content;
  operations_.push_back(Operation::write(path));
  return std::nullopt;
}

std::optional<std::string> SimFileSystem::readFile(const fs::path& path) const {
  const auto found = items_.find(path);
  if (found == items_.end()) return std::nullopt;
  // A folder's content is none, so it reads the same as a missing item.
  return found->second;
}

void SimFileSystem::failTrash(fs::path path, std::string error) {
  trashErrors_[std::move(path)] = std::move(error);
}

void SimFileSystem::failCopy(fs::path to, std::string error) {
  copyErrors_[std::move(to)] = std::move(error);
}

void SimFileSystem::failWrite(fs::path file, std::string error) {
  writeErrors_[std::move(file)] = std::move(error);
}

std::vector<fs::path> SimFileSystem::itemsBelow(const fs::path& path) const {
  std::vector<fs::path> found;
  // The map is sorted and a path sorts before those below it, which puts path itself first.
  for (const auto& [item, content] : items_) {
    if (isWithin(item, path)) found.push_back(item);
  }
  return found;
}

}  // namespace quillby
