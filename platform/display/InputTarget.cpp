/*
 * Publishes mouseEnabled and focusRect as named properties, converting written values to booleans,
 * in a table chained to DisplayObject's.
 */
#include "platform/display/InputTarget.h"

#include "platform/core/MemberTable.h"

namespace platform {

const MemberTable& InputTarget::classMembers() {
    using I = InputTarget;
    // Built on the first call only; later calls return the same table.
    static const auto table =
        MemberTableOf<I>("InputTarget", &DisplayObject::classMembers())
            .property("mouseEnabled", [](const I& o) { return o.mouseEnabled(); },
                      [](I& o, const Value& v) { o.setMouseEnabled(v.toBool()); })
            .property("focusRect", [](const I& o) { return o.focusRect(); },
                      [](I& o, const Value& v) { o.setFocusRect(v.toBool()); });
    return table;
}

}  // namespace platform
