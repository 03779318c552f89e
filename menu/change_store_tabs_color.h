// ChangeStoreTabsColor: the shop's tab bar. The selected tab is tinted `otherColor`, every other one
// `normalColor`; when the bar starts, normalColor is taken from the third tab's picture and the third tab is
// selected. `onSelected` (scene data) shows the list that belongs to the selected tab.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/engine.h"

namespace td {

class ChangeStoreTabsColor : public Component {
 public:
  std::vector<Ref<Image>> tabs;  // at least 3
  Color normalColor{1, 1, 1, 1};
  Color otherColor{0, 0, 0, 0.5882353f};
  std::function<void(int index)> onSelected;

  void Start() override;
  void SetSelectedTab(int index);
};

}  // namespace td
