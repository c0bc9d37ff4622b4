#pragma once

#include <map>
#include <vector>

#include "platform/core/NotificationSource.h"

namespace platform {
class Event;
class Stage;
}  // namespace platform

namespace plugin_host {

// Passes the input that reaches one stage on to other stages shown on it side by side,
// each in a region of the source stage starting at `left`. Pointer input goes to the
// region under the pointer, except that while the button is held everything goes to the
// region that was pressed (and a finger stays with the region it touched first); keys go
// to the region pressed last (the first one at the start). The regions can be moved and
// resized at any time, also while input is held.
class InputSplitter {
public:
    struct Region {
        platform::Stage* stage;
        double left;
        double width;
    };

    // The source stage and the regions' stages must outlive the splitter.
    InputSplitter(platform::Stage& source, std::vector<Region> regions);
    ~InputSplitter();
    InputSplitter(const InputSplitter&) = delete;
    InputSplitter& operator=(const InputSplitter&) = delete;

    // The same stages in new places (what is held stays with its stage).
    void setRegions(std::vector<Region> regions);
    const std::vector<Region>& regions() const { return regions_; }

private:
    const Region* regionAt(double x) const;
    const Region* regionOf(const platform::Stage* stage) const;
    void onPointer(platform::Event& event);
    void onTouch(platform::Event& event);
    void onKey(platform::Event& event);

    platform::Stage& source_;
    std::vector<Region> regions_;
    // Held by stage, so that they outlast a change of the regions.
    platform::Stage* pressed_ = nullptr;
    platform::Stage* focused_ = nullptr;
    std::map<int, platform::Stage*> fingers_;
    std::vector<platform::ListenerId> listeners_;
};

}  // namespace plugin_host
