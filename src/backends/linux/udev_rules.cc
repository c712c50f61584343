/*
 * Searches folders for regular files whose text holds the quoted vendor id, and sorts them into
 * installed and misplaced. udevRuleFolders() and wrongRuleFolders() give the two lists that
 * findRules() takes. Results follow the order of the folders passed, and path order within each
 * folder.
 */
#include "backends/linux/udev_rules.h"

#include <algorithm>
#include <system_error>

#include "backends/linux/file_contents.h"

namespace quillby::UdevRules {

namespace fs = std::filesystem;

Rules findRules(const std::vector<fs::path>& udevFolders,
                const std::vector<fs::path>& wrongFolders) {
  // The vendor id as a rule names it: ATTRS{idVendor}=="3511".
  const std::string vendor = "\"3511\"";
  Rules rules;
  const auto scan = [&](const fs::path& folder, bool read) {
    std::error_code error;
    std::vector<fs::path> files;
    // With the error code given, a folder that is missing or cannot be opened yields no entries
    // instead of throwing.
    for (const auto& item : fs::directory_iterator(folder, error)) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      if (!fs::is_regular_file(file, error)) continue;
      const auto text = fileContents(file);
      if (!text || text->find(vendor) == std::string::npos) continue;
      // In a udev folder 70-quillby.rules is installed, but 70-quillby.rules.bak has the extension
      // .bak and is misplaced. In a wrong folder both are misplaced.
      const bool counted = read && file.extension() == ".rules";
      (counted ? rules.installed : rules.misplaced).push_back(file.string());
    }
  };
  for (const auto& folder : udevFolders) scan(folder, true);
  for (const auto& folder : wrongFolders) scan(folder, false);
  return rules;
}

std::vector<fs::path> udevRuleFolders() {
  std::vector<fs::path> folders{"/etc/udev/rules.d", "/run/udev/rules.d",
                                "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d"};
  // /lib is /usr/lib on a merged system: the same files, counted once.
  std::error_code error;
  if (!fs::equivalent("/lib/udev/rules.d", "/usr/lib/udev/rules.d", error) && !error) {
    folders.emplace_back("/lib/udev/rules.d");
  }
  return folders;
}

std::vector<fs::path> wrongRuleFolders() {
  return {"/usr/local/etc/udev/rules.d", "/usr/local/share/udev/rules.d", "/usr/share/udev/rules.d",
          "/etc/udev/rules", "/etc/udev"};
}

}  // namespace quillby::UdevRules
