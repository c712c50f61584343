#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/status_bar.h"

namespace quillby {

// A status bar kept as a model that can be read, opened and clicked the way a person would.
// Everything happens on the calling thread. The reading, opening and choosing members look at the
// newest item made that is still held; the bar itself keeps no item alive.
class SimStatusBar : public StatusBar {
 public:
  // One menu row as it stands.
  struct Row {  // NOLINT(misc-no-recursion): copied with its submenu's rows, a tree
    bool isSeparator = false;
    std::string title;
    std::string shortcut;
    MenuAction::Kind action = MenuAction::Kind::none;
    bool enabled = true;
    bool hidden = false;
    MenuItemState state = MenuItemState::off;
    // One of a group of exclusive choices (addChoice): the rows beside it that are choices too.
    bool isChoice = false;
    // The rows of the menu this row opens; empty for a row that opens none.
    std::vector<Row> submenu;

    friend bool operator==(const Row&, const Row&) = default;
  };

  SimStatusBar();
  ~SimStatusBar() override;
  SimStatusBar(const SimStatusBar&) = delete;
  SimStatusBar& operator=(const SimStatusBar&) = delete;

  std::shared_ptr<StatusItem> makeStatusItem() override;
  std::shared_ptr<Menu> makeMenu() override;

  // Called when a row whose action goes to the application (terminate) is chosen.
  std::function<void()> onTerminate = [] {};

  bool hasItem() const;
  // What the item shows; none without an item, or before it was first shown.
  std::optional<StatusFace> face() const;
  // Top to bottom, hidden rows included; empty without an item or an attached menu.
  std::vector<Row> rows() const;

  // Clicks the item: its menu's onOpening runs. False when there is nothing to click (no item or
  // no menu).
  bool open();
  // Picks the first enabled, visible row with this title from the menu as it stands and runs its
  // action; "Row > Other" picks a row of the menu that Row opens. False, and nothing runs, when no
  // such row has an action or there is nothing to click. Opening is a separate step: call open()
  // first to have onOpening run, as a click would.
  bool choose(std::string_view title);

 private:
  class ItemModel;
  class MenuModel;
  class RowModel;

  std::shared_ptr<ItemModel> current() const;

  std::vector<std::weak_ptr<ItemModel>> items_;
};

}  // namespace quillby
