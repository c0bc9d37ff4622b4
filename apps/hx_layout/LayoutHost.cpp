/*
 * Acts as the container that a previewed layout is built into and reaches by member name. The
 * member table exposes the private fields and drawBg, while dynamic() lets addField and addHandler
 * put further names on one instance. A background goes through drawBg, which ends in
 * fillBackground either at once or after a load.
 */
#include "LayoutHost.h"

#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/util/UiData.h"

namespace hx_layout {

using platform::Value;

LayoutHost::LayoutHost(int width, int height) : realWidth_(width), realHeight_(height) { setName("layoutHost"); }

const platform::MemberTable& LayoutHost::classMembers() {
    using H = LayoutHost;
    // Built on the first call and shared by all instances; passing the base class table keeps the
    // inherited names reachable.
    static const auto table = platform::MemberTableOf<H>("LayoutHost", &DrawingContainer::classMembers())
                                  .field("_realWidth", &H::realWidth_)
                                  .field("_realHeight", &H::realHeight_)
                                  .field("_drag_switch", &H::dragSwitch_)
                                  .field("_flyX", &H::flyX_)
                                  .field("_flyY", &H::flyY_)
                                  .field("_autoFix", &H::autoFix_)
                                  .method("drawBg", [](H& h, const platform::ValueList& args) {
                                      h.drawBg(args.empty() ? std::string() : args[0].toString());
                                  });
    return table;
}

void LayoutHost::addField(const std::string& name) { set(name, Value()); }

// The name is captured by value because the handler is called long after this function has
// returned.
void LayoutHost::addHandler(const std::string& name) {
    set(name, Value([name](const platform::ValueList&) { platform::trace("[hx-layout] handler " + name + " called"); }));
}

void LayoutHost::drawBg(const std::string& path) {
    // Entries are matched by their own name, not by the registry key, and one without bitmap data
    // is skipped.
    for (const auto& [key, entry] : halvern::manager::UiResource::me().lib()) {
        if (entry && entry->bitmapData && entry->name() == path) {
            fillBackground(entry->bitmapData);
            return;
        }
    }
    // The load may finish after the host has been dropped, for example when a rebuild replaced it,
    // so the callback holds only a weak reference. shared_from_this() also means that the host
    // must already be owned by a shared_ptr.
    std::weak_ptr<LayoutHost> self = std::static_pointer_cast<LayoutHost>(shared_from_this());
    halvern::net::StepLoader::me().addLoad(path, Value([self, path](const platform::ValueList& args) {
        const auto host = self.lock();
        const auto view = args.empty() ? nullptr : args[0].as<platform::Bitmap>();
        if (!host) return;
        if (view) host->fillBackground(view->bitmapData());
        else platform::trace("[hx-layout] background " + path + " not found");
    }));
}

void LayoutHost::fillBackground(const std::shared_ptr<platform::PixelBuffer>& picture) {
    // Clearing first keeps repeated calls from stacking fills. The size is read now, so a later
    // change of _realWidth or _realHeight shows only at the next fill.
    graphics().clear();
    graphics().beginBitmapFill(picture, {}, true, false);
    graphics().drawRect(0, 0, realWidth_, realHeight_);
    graphics().endFill();
}

}  // namespace hx_layout
