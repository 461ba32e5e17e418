/*
 * Holds the menu bar as plain data: standard() builds the fixed set of menus, and remove and
 * insert_command edit it by 1-based positions, so in a sequence of edits each position refers to
 * the bar as the earlier calls left it.
 */
#include "platform/menu_bar.h"

#include <algorithm>

namespace platform {

MenuBar MenuBar::standard() {
  MenuBar bar;
  bar.menus_ = {
      {"&File", {{"&Print..."}, {"&Save..."}, {"E&xit\tCtrl+C"}}, false},
      {"&Edit", {{"Select &Text"}, {"Select &Graphics"}, {"Select &All"}, {"&Copy\tCtrl+Ins"}, {"&Paste"}}, false},
      {"&View", {{"&Size To Fit"}, {"&Full Screen\tAlt+Enter"}}, false},
      {"&State", {{"&Pause\tCtrl+S"}}, false},
      {"&Window", {{"&Cascade"}, {"&Tile"}, {"&Arrange Icons"}, {"&Input"}, {"C&lear Paste"}, {"&Status Bar"}}, false},
      {"&Help", {{"&Contents"}, {"Using &Help"}, {"&About"}}, false},
  };
  return bar;
}

void MenuBar::remove(int menu, int item) {
  // Menu numbers outside the bar are ignored without report.
  if (menu < 1 || static_cast<size_t>(menu) > menus_.size()) return;
  auto& m = menus_[static_cast<size_t>(menu - 1)];
  // Item 0 removes the whole menu; the function returns at once because m no longer refers to a
  // live element.
  if (item == 0) {
    menus_.erase(menus_.begin() + (menu - 1));
    return;
  }
  if (item < 1 || static_cast<size_t>(item) > m.items.size()) return;
  m.items.erase(m.items.begin() + (item - 1));
}

void MenuBar::insert_command(int position, std::string text) {
  // Positions below 1 insert at the front and positions past the end append; e.g. position 9 on a
  // bar of 4 menus inserts at index 4.
  if (position < 1) position = 1;
  const size_t at = std::min(static_cast<size_t>(position - 1), menus_.size());
  menus_.insert(menus_.begin() + static_cast<long>(at), Menu{std::move(text), {}, true});
}

}  // namespace platform
