#pragma once

#include <string>

namespace halvern::bitmapui {

// The hover tip of skinned components, shown through the registered tip displayer.
class HoverTip {
public:
    // "[title]body" is shown with that title and body; a tip that begins with "[" and holds
    // no "]" is malformed: it is cleared for good and nothing is shown; any other tip is the
    // body under an empty title. Nothing happens without a displayer or with an empty tip.
    static void show(std::string& tip);
    // Closes the tip, when a displayer is registered.
    static void close();
};

}  // namespace halvern::bitmapui
