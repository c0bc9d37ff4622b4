/*
 * Passes drawing, bounds and hit tests on to graphics_, and drags on to the input dispatcher of a
 * stage. A change notice from graphics_ runs touch(), so the old screen area is noted before the
 * drawing changes. dragStage_ is read here but not set: the dispatcher that runs the drag does
 * that, so a stop goes through it.
 */
#include "platform/display/DrawingContainer.h"

#include "platform/core/MemberTable.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"

namespace platform {

DrawingContainer::DrawingContainer() {
    graphics_.setChangeListener([this] { touch(); });
}

DrawingContainer::~DrawingContainer() {
    // The dispatcher was given a reference to this object, so the drag has to end while the object
    // still exists.
    if (dragStage_) dragStage_->input().stopDrag(*this);
}

void DrawingContainer::startDrag(bool lockCenter, const Rect* bounds) {
    Stage* stage = this->stage() ? this->stage() : Stage::current();
    if (!stage) return;
    // dragStage_ names a single stage, so a drag on another one ends before the new drag starts.
    if (dragStage_ && dragStage_ != stage) dragStage_->input().stopDrag(*this);
    stage->input().startDrag(*this, lockCenter, bounds);
}

void DrawingContainer::stopDrag() {
    if (dragStage_) dragStage_->input().stopDrag(*this);
}

bool DrawingContainer::dragging() const { return dragStage_ != nullptr; }

void DrawingContainer::renderContent(cairo_t* cr, double alpha, bool smoothing) const { graphics_.draw(cr, alpha, smoothing); }

std::optional<Rect> DrawingContainer::contentBounds(bool includeStrokes) const { return graphics_.bounds(includeStrokes); }

bool DrawingContainer::hitTestContent(Point local) const { return graphics_.hitTest(local); }

const MemberTable& DrawingContainer::classMembers() {
    using S = DrawingContainer;
    static const auto table =
        MemberTableOf<S>("DrawingContainer", &DisplayContainer::classMembers())
            .property("buttonMode", [](const S& s) { return s.buttonMode(); },
                      [](S& s, const Value& v) { s.setButtonMode(v.toBool()); })
            .property("useHandCursor", [](const S& s) { return s.useHandCursor(); },
                      [](S& s, const Value& v) { s.setUseHandCursor(v.toBool()); })
            .method("startDrag", [](S& s, const ValueList& args) { s.startDrag(!args.empty() && args[0].toBool()); })
            .method("stopDrag", [](S& s, const ValueList&) { s.stopDrag(); });
    return table;
}

}  // namespace platform
