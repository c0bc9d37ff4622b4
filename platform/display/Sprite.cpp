/*
 * Gives a container vector drawing of its own and leaves dragging to a stage's InputDispatcher.
 * The dispatcher runs the drag and keeps dragStage_ in step with it, so that pointer both answers
 * whether the sprite is being dragged and tells which dispatcher has to end it.
 */
#include "platform/display/Sprite.h"

#include "platform/core/MemberTable.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"

namespace platform {

Sprite::Sprite() {
    graphics_.setChangeListener([this] { touch(); });
}

Sprite::~Sprite() {
    // The dispatcher was given a reference to this sprite, so the drag has to end before the
    // sprite goes.
    if (dragStage_) dragStage_->input().stopDrag(*this);
}

void Sprite::startDrag(bool lockCenter, const Rect* bounds) {
    Stage* stage = this->stage() ? this->stage() : Stage::current();
    if (!stage) return;
    // Each stage has its own dispatcher, so a drag running on another stage is ended there first.
    if (dragStage_ && dragStage_ != stage) dragStage_->input().stopDrag(*this);
    stage->input().startDrag(*this, lockCenter, bounds);
}

void Sprite::stopDrag() {
    if (dragStage_) dragStage_->input().stopDrag(*this);
}

bool Sprite::dragging() const { return dragStage_ != nullptr; }

void Sprite::renderContent(cairo_t* cr, double alpha, bool smoothing) const { graphics_.draw(cr, alpha, smoothing); }

std::optional<Rect> Sprite::contentBounds(bool includeStrokes) const { return graphics_.bounds(includeStrokes); }

bool Sprite::hitTestContent(Point local) const { return graphics_.hitTest(local); }

const MemberTable& Sprite::classMembers() {
    using S = Sprite;
    static const auto table =
        MemberTableOf<S>("Sprite", &DisplayObjectContainer::classMembers())
            .property("buttonMode", [](const S& s) { return s.buttonMode(); },
                      [](S& s, const Value& v) { s.setButtonMode(v.toBool()); })
            .property("useHandCursor", [](const S& s) { return s.useHandCursor(); },
                      [](S& s, const Value& v) { s.setUseHandCursor(v.toBool()); })
            .method("startDrag", [](S& s, const ValueList& args) { s.startDrag(!args.empty() && args[0].toBool()); })
            .method("stopDrag", [](S& s, const ValueList&) { s.stopDrag(); });
    return table;
}

}  // namespace platform
