/*
 * Exposes mouseEnabled and focusRect by name on top of DisplayObject's member table, converting
 * written values with toBool.
 */
#include "platform/display/InteractiveObject.h"

#include "platform/core/MemberTable.h"

namespace platform {

const MemberTable& InteractiveObject::classMembers() {
    using I = InteractiveObject;
    // Built once, on the first call, and shared by all instances, so the accessors receive the
    // object as a parameter.
    static const auto table =
        MemberTableOf<I>("InteractiveObject", &DisplayObject::classMembers())
            .property("mouseEnabled", [](const I& o) { return o.mouseEnabled(); },
                      [](I& o, const Value& v) { o.setMouseEnabled(v.toBool()); })
            .property("focusRect", [](const I& o) { return o.focusRect(); },
                      [](I& o, const Value& v) { o.setFocusRect(v.toBool()); });
    return table;
}

}  // namespace platform
