#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where udev reads rules from, and which of them give access to the dongle: for the doctor, and
// for the words of a refused open (the rule is the fix only where none is installed).
namespace quillby::UdevRules {

struct Rules {
  std::vector<std::string> installed;
  std::vector<std::string> misplaced;
};
// Rule files for the dongle (files that name its vendor id): in the folders udev reads, and in
// folders where rules are put by mistake. In udev's folders a file whose name does not end in
// .rules is one udev skips.
Rules findRules(const std::vector<std::filesystem::path>& udevFolders,
                const std::vector<std::filesystem::path>& wrongFolders);
// The folders udev reads rules from, and the usual wrong ones.
std::vector<std::filesystem::path> udevRuleFolders();
std::vector<std::filesystem::path> wrongRuleFolders();

}  // namespace quillby::UdevRules
