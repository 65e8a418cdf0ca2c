// web_headless_view.cpp -- the frames of a virtual-time run, shown on the page as they come
#include "platform/web/web_headless_view.h"

namespace tarn {

std::unique_ptr<WebPresenter> ShowOnPage(HeadlessPresenter &presenter)
{
    auto screen = std::make_unique<WebPresenter>();
    WebPresenter *target = screen.get();
    const std::function<void(const FrameView &)> show = [target](const FrameView &frame) { target->Present(frame); };
    presenter.afterPresent = [before = std::move(presenter.afterPresent), &presenter, show](uint64_t count) {
        if (before)
            before(count);
        // A held frame is the same picture again: nothing new to show.
        if (!presenter.Holding())
            presenter.ReadLastFrame(show);
    };
    return screen;
}

} // namespace tarn
