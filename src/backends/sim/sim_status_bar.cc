/*
 * Models status items and menus as plain objects, so that a test can read the rows and choose them
 * by title. A menu owns its rows and a row may own a submenu, which makes a tree. The bar itself
 * holds its items only weakly: whoever asked for an item keeps it alive, and the inspections and
 * clicks act on the newest one still held. choose() does not run onOpening, so a test that needs
 * the menu refreshed calls open() first.
 */
#include "backends/sim/sim_status_bar.h"

#include <algorithm>
#include <utility>

#include "ports/callbacks.h"

namespace quillby {

// One row: the plain Row that inspections copy, and beside it the action, which only choosing
// uses.
class SimStatusBar::RowModel : public MenuItem {
 public:
  RowModel(std::string title, MenuAction action, std::string shortcut)
      : action_(std::move(action)) {
    row_.title = std::move(title);
    row_.shortcut = std::move(shortcut);
    // Read from the member, since the parameter has already been moved from.
    row_.action = action_.kind();
  }

  RowModel(const RowModel&) = delete;
  RowModel& operator=(const RowModel&) = delete;
  ~RowModel() override;

  static std::unique_ptr<RowModel> choice(std::string title, MenuAction action) {
    auto row = std::make_unique<RowModel>(std::move(title), std::move(action), "");
    row->row_.isChoice = true;
    return row;
  }

  static std::unique_ptr<RowModel> separator() {
    auto row = std::make_unique<RowModel>("", MenuAction::none(), "");
    row->row_.isSeparator = true;
    row->row_.enabled = false;
    return row;
  }

  void setTitle(std::string title) override { row_.title = std::move(title); }
  void setEnabled(bool enabled) override { row_.enabled = enabled; }
  void setHidden(bool hidden) override { row_.hidden = hidden; }
  void setState(MenuItemState state) override {
    // A choice has no mixed state and shows it as off; an ordinary row keeps it.
    row_.state = row_.isChoice && state == MenuItemState::mixed ? MenuItemState::off : state;
  }

  const Row& row() const { return row_; }
  const MenuAction& action() const { return action_; }
  // Enough for a row that opens a submenu, whose own action is none. Choosing a row asks for an
  // action as well.
  bool isVisibleAs(std::string_view title) const {
    return !row_.isSeparator && row_.enabled && !row_.hidden && row_.title == title;
  }
  bool canBeChosenAs(std::string_view title) const {
    return isVisibleAs(title) && row_.action != MenuAction::Kind::none;
  }

  // Null unless the row was made by addSubmenu().
  std::unique_ptr<MenuModel> submenu;

 private:
  Row row_;
  MenuAction action_;
};

class SimStatusBar::MenuModel : public Menu {
 public:
  MenuModel() = default;
  MenuModel(const MenuModel&) = delete;
  MenuModel& operator=(const MenuModel&) = delete;
  ~MenuModel() override = default;

  MenuItem& addItem(std::string title, MenuAction action, std::string shortcut) override {
    // Rows are held by pointer, so the references handed out stay valid when the vector grows.
    rows_.push_back(
        std::make_unique<RowModel>(std::move(title), std::move(action), std::move(shortcut)));
    return *rows_.back();
  }
  MenuItem& addChoice(std::string title, MenuAction action) override {
    rows_.push_back(RowModel::choice(std::move(title), std::move(action)));
    return *rows_.back();
  }
  void addSeparator() override { rows_.push_back(RowModel::separator()); }
  Menu& addSubmenu(std::string title) override {
    rows_.push_back(std::make_unique<RowModel>(std::move(title), MenuAction::none(), ""));
    rows_.back()->submenu = std::make_unique<MenuModel>();
    return *rows_.back()->submenu;
  }

  // Copies every row, hidden and disabled ones too, so a test can check those flags.
  std::vector<Row> rows() const {  // NOLINT(misc-no-recursion): down the tree of submenus
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (const auto& row : rows_) {
      rows.push_back(row->row());
      // The submenu's rows live in its own model and are filled into the copy only here.
      if (row->submenu) rows.back().submenu = row->submenu->rows();
    }
    return rows;
  }

  void opening() const { callCopy(onOpening); }

  // A copy, so the action may change the menu while it runs.
  // NOLINTNEXTLINE(misc-no-recursion): down the tree of submenus
  std::optional<MenuAction> actionFor(std::string_view title) const {
    constexpr std::string_view into = " > ";
    // Splits at the first separator and leaves the rest to the submenu: "File > Export > Text"
    // looks for "File" here, then for "Export > Text" inside it. A hidden or disabled parent
    // therefore shuts off everything below it.
    if (const auto split = title.find(into); split != std::string_view::npos) {
      const auto parent = title.substr(0, split);
      auto opener = std::find_if(rows_.begin(), rows_.end(), [parent](const auto& row) {
        return row->submenu && row->isVisibleAs(parent);
      });
      if (opener == rows_.end()) return std::nullopt;
      return (*opener)->submenu->actionFor(title.substr(split + into.size()));
    }
    // Of several rows with this title the first that can be chosen is taken, so a hidden or
    // disabled twin before it is passed over.
    auto found = std::find_if(rows_.begin(), rows_.end(),
                              [title](const auto& row) { return row->canBeChosenAs(title); });
    if (found == rows_.end()) return std::nullopt;
    return (*found)->action();
  }

 private:
  std::vector<std::unique_ptr<RowModel>> rows_;
};

// Defined down here because destroying the submenu pointer needs MenuModel to be a complete type.
SimStatusBar::RowModel::~RowModel() = default;

class SimStatusBar::ItemModel : public StatusItem {
 public:
  void show(const StatusFace& face) override { face_ = face; }
  // A menu made by another bar cannot be shown here and counts as none.
  void setMenu(std::shared_ptr<Menu> menu) override {
    menu_ = std::dynamic_pointer_cast<MenuModel>(std::move(menu));
  }

  const std::optional<StatusFace>& face() const { return face_; }
  const std::shared_ptr<MenuModel>& menu() const { return menu_; }

 private:
  std::optional<StatusFace> face_;
  std::shared_ptr<MenuModel> menu_;
};

SimStatusBar::SimStatusBar() = default;
SimStatusBar::~SimStatusBar() = default;

std::shared_ptr<StatusItem> SimStatusBar::makeStatusItem() {
  // Clears out items no one holds any more, so the list does not grow with each item made.
  std::erase_if(items_, [](const auto& item) { return item.expired(); });
  auto item = std::make_shared<ItemModel>();
  items_.push_back(item);
  return item;
}

std::shared_ptr<Menu> SimStatusBar::makeMenu() {
  return std::make_shared<MenuModel>();
}

// Searches from the newest item back, so when the latest is dropped an earlier one still held
// becomes current again. The returned pointer keeps the item alive while the caller uses it.
std::shared_ptr<SimStatusBar::ItemModel> SimStatusBar::current() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (auto item = it->lock()) return item;
  }
  return nullptr;
}

bool SimStatusBar::hasItem() const {
  return current() != nullptr;
}

// None without an item, and also before the item has first been shown with a face.
std::optional<StatusFace> SimStatusBar::face() const {
  auto item = current();
  if (!item) return std::nullopt;
  return item->face();
}

std::vector<SimStatusBar::Row> SimStatusBar::rows() const {
  auto item = current();
  if (!item || !item->menu()) return {};
  return item->menu()->rows();
}

bool SimStatusBar::open() {
  // Held for the whole click, so whatever onOpening does cannot pull the menu away under it.
  auto item = current();
  if (!item || !item->menu()) return false;
  auto menu = item->menu();
  menu->opening();
  return true;
}

bool SimStatusBar::choose(std::string_view title) {
  auto item = current();
  if (!item || !item->menu()) return false;
  // Held separately from the item, because the action may give the item another menu while it
  // runs.
  auto menu = item->menu();
  auto action = menu->actionFor(title);
  if (!action) return false;
  // Quitting goes to the bar's own handler instead of being run as an action.
  if (action->kind() == MenuAction::Kind::terminate) {
    callCopy(onTerminate);
  } else {
    action->run();
  }
  return true;
}

}  // namespace quillby
