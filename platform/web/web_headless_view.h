// web_headless_view.h -- a virtual-time run in the page shows its frames there too
#pragma once

#include "platform/headless/headless_platform.h"
#include "platform/web/web_platform.h"

#include <memory>

namespace tarn {

// Hands every frame the headless presenter keeps on to a new page screen, after whatever the
// presenter's afterPresent did before (so call it once the run has hooked the presenter). The
// screen must outlive the run.
std::unique_ptr<WebPresenter> ShowOnPage(HeadlessPresenter &presenter);

} // namespace tarn
