#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ports/file_system.h"

namespace quillby {

// Files and folders in memory. A folder is an item without content; copying or trashing an item
// takes everything below it along.
class SimFileSystem : public FileSystem {
 public:
  // What was done to the items, in order; failed attempts are not listed.
  struct Operation {
    enum class Kind { trash, copy, write };
    Kind kind;
    std::filesystem::path source;
    std::filesystem::path destination;  // empty for a trash and a write

    static Operation trash(std::filesystem::path item) {
      return {Kind::trash, std::move(item), {}};
    }
    static Operation copy(std::filesystem::path from, std::filesystem::path to) {
      return {Kind::copy, std::move(from), std::move(to)};
    }
    static Operation write(std::filesystem::path file) {
      return {Kind::write, std::move(file), {}};
    }
    bool operator==(const Operation&) const = default;
  };

  explicit SimFileSystem(std::filesystem::path home = "/Users/a") : home_(std::move(home)) {}

  std::optional<bool> isOnReadOnlyVolume(const std::filesystem::path& path) const override;
  std::filesystem::path homeDirectory() const override { return home_; }
  bool exists(const std::filesystem::path& path) const override;
  std::optional<std::string> moveToTrash(const std::filesystem::path& path) override;
  std::optional<std::string> copy(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  std::optional<std::string> writeFile(const std::filesystem::path& path,
                                       const std::string& content) override;
  std::optional<std::string> readFile(const std::filesystem::path& path) const override;

  // Scripting.
  void setHome(std::filesystem::path home) { home_ = std::move(home); }
  void addFolder(const std::filesystem::path& path) { items_[path] = std::nullopt; }
  void addFile(const std::filesystem::path& path, std::string content) { items_[path] = content; }
  // Everything at or below mount lies on a read-only volume.
  void setReadOnlyVolume(std::filesystem::path mount) { readOnly_.insert(std::move(mount)); }
  // The read-only question about this exact path cannot be answered.
  void failVolumeQuery(std::filesystem::path path) { unanswered_.insert(std::move(path)); }
  // Moving this exact path to the Trash fails with the text.
  void failTrash(std::filesystem::path path, std::string error);
  // Copying to this exact destination fails with the text.
  void failCopy(std::filesystem::path to, std::string error);
  // Writing this exact file fails with the text.
  void failWrite(std::filesystem::path file, std::string error);

  // Inspection.
  const std::vector<Operation>& operations() const { return operations_; }

 private:
  // The items at or below path, path itself first.
  std::vector<std::filesystem::path> itemsBelow(const std::filesystem::path& path) const;

  std::filesystem::path home_;
  std::map<std::filesystem::path, std::optional<std::string>> items_;
  std::set<std::filesystem::path> readOnly_;
  std::set<std::filesystem::path> unanswered_;
  std::map<std::filesystem::path, std::string> trashErrors_;
  std::map<std::filesystem::path, std::string> copyErrors_;
  std::map<std::filesystem::path, std::string> writeErrors_;
  std::vector<Operation> operations_;
};

}  // namespace quillby
