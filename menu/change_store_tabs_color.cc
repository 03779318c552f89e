/*
 * Colours the shop's tabs and reports the selection; Start must read normalColor first, because
 * selecting the third tab recolours it.
 */
#include "menu/change_store_tabs_color.h"

namespace td {

void ChangeStoreTabsColor::Start() {
  if (tabs.size() > 2 && tabs[2]) normalColor = tabs[2]->color;
  SetSelectedTab(2);
}

void ChangeStoreTabsColor::SetSelectedTab(int index) {
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
    if (tabs[i]) tabs[i]->color = i == index ? otherColor : normalColor;
  if (onSelected) onSelected(index);
}

}  // namespace td
