#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/io/XmlElement.h"

namespace platform {
class DisplayContainer;
}

namespace halvern::bitmapui {

// One request to build a document into a container.
struct LayoutRequest {
    std::string url;
    std::shared_ptr<platform::DisplayContainer> container;
    std::function<void()> onComplete;
    bool cached = false;
};

// What the layout reader keeps between the steps of a document.
struct LayoutReaderState {
    bool busy = false;  // from the start of a request until its end
    LayoutRequest current;
    platform::XmlElement root;  // the document being built; the null element when none
    std::string nameString;
    std::size_t rootStep = 0;
    std::size_t elements = 0;  // of the document and its includes so far, at every depth
    // Each document gets a serial, so that a late arrival (its document failed or was
    // reset) is never placed into another document.
    std::uint64_t serial = 0;
    std::uint64_t pausedFor = 0;  // serial of the document waiting for its include
    bool expectingInclude = false;
    // While the walk asks for an include: a pooled one arrives inside that call and only
    // marks the walk to go on, so that many includes in a row do not nest calls.
    bool walkingToInclude = false;
    bool includePlaced = false;
    bool autoFix = false;
    std::deque<LayoutRequest> waitList;
    std::function<void(const platform::XmlElement& root)> includeHandler;
};

}  // namespace halvern::bitmapui
