// The scripted demo match that `tumbledash` plays headless on a machine without a display: sign in as a
// guest, open a two-player Classic table at the smallest stake, play the match automatically to the result
// window, with a screenshot of each scene on the way. The end-to-end test runs the same script.
#pragma once

#include <string>

namespace td {

const std::string& demoScript();

}  // namespace td
