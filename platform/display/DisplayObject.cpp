/*
 * Holds an object's placement, look and kept bounds, and tells the stage what must be redrawn.
 * Setters announce a change before making it: placementChanging() for how the object sits in its
 * parent, touch() for what it draws itself. Both raise tree revisions up the parent chain and note
 * damage. Bounds are gathered from the object's content and its children, and reused while
 * treeRevision_ stays the same. Matrices run from an object up to the stage; hit tests go the
 * other way, mapping the point through inverses.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MemberTable.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/DisplayObjectRegistry.h"
#include "platform/display/FilterReach.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/RenderCache.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelWatchers.h"

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Cosine and sine of a rotation in degrees, exact at the quarter turns so that bounds of
// objects turned by 90 degrees come out as whole numbers.
void cosSin(double degrees, double& c, double& s) {
    if (degrees == 0) { c = 1; s = 0; return; }
    if (degrees == 90) { c = 0; s = 1; return; }
    if (degrees == -90) { c = 0; s = -1; return; }
    // Both signs occur, because setRotation() keeps 180 and -180 as they are. The exact zero
    // matters: std::sin(kPi) is about 1.2e-16, which would make keepsAxes() refuse a half turn.
    if (degrees == 180 || degrees == -180) { c = -1; s = 0; return; }
    double radians = degrees * kPi / 180;
    c = std::cos(radians);
    s = std::sin(radians);
}

// Smallest box around points; unlike Rect::unite it keeps boxes of zero width or height
// (a straight line), which still have a place and an extent.
struct BoundsAccumulator {
    // Tells "no point yet" from a box that really lies at 0,0.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void add(Point p) {
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    void add(const Rect& r, const Matrix& m) {
        // All four corners are needed, since a turn can make any of them the outermost. A 10 by 20
        // box at 0,0 turned by 90 degrees reaches from -20,0 to 0,10.
        add(m.apply(Point{r.x, r.y}));
        add(m.apply(Point{r.right(), r.y}));
        add(m.apply(Point{r.x, r.bottom()}));
        add(m.apply(Point{r.right(), r.bottom()}));
    }
    void add(const Rect& r) {
        add(Point{r.x, r.y});
        add(Point{r.right(), r.bottom()});
    }
    std::optional<Rect> result() const {
        if (!any) return std::nullopt;
        return Rect{minX, minY, maxX - minX, maxY - minY};
    }
};

// Matrix from a's space to b's (b null: a's own space).
Matrix spaceToSpace(const DisplayObject& a, const DisplayObject* b) {
    if (!b || b == &a) return {};
    // Up from a to the global space, then down into b.
    return a.concatenatedMatrix().then(b->concatenatedMatrix().inverted());
}

}  // namespace

DisplayObject::DisplayObject() : serial_(DisplayObjectRegistry::nextSerial()) {}

DisplayObject::~DisplayObject() { DisplayObjectRegistry::remove(serial_); }

ListenerId DisplayObject::addEventListener(std::string type, Listener listener, bool useCapture, int priority) {
    // Has to come first, as the next call moves the type string away.
    DisplayObjectRegistry::listenerAdded(*this, serial_, type);
    return NotificationSource::addEventListener(std::move(type), std::move(listener), useCapture, priority);
}

// Placement and appearance setters do nothing for an unchanged value, so that a program
// setting the same value every frame does not make the stage redraw.
void DisplayObject::setX(double x) {
    if (x == x_) return;
    placementChanging();
    x_ = x;
}

void DisplayObject::setY(double y) {
    if (y == y_) return;
    placementChanging();
    y_ = y;
}

void DisplayObject::setScaleX(double scale) {
    if (scale == scaleX_) return;
    placementChanging();
    scaleX_ = scale;
}

void DisplayObject::setScaleY(double scale) {
    if (scale == scaleY_) return;
    placementChanging();
    scaleY_ = scale;
}

void DisplayObject::setRotation(double degrees) {
    // fmod of an infinity is NaN, and NaN would never compare equal to the stored rotation.
    if (!std::isfinite(degrees)) return;
    double r = std::fmod(degrees, 360.0);
    // Brings the remainder into -180..180: 270 becomes -90, and 725 becomes 5.
    if (r > 180) r -= 360;
    else if (r < -180) r += 360;
    if (r == rotation_) return;
    placementChanging();
    rotation_ = r;
}

void DisplayObject::setAlpha(double alpha) {
    // std::clamp lets NaN through, so it is turned away beforehand.
    if (std::isnan(alpha)) return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    placementChanging();
    alpha_ = alpha;
}

void DisplayObject::setVisible(bool visible) {
    if (visible == visible_) return;
    placementChanging();
    visible_ = visible;
}

void DisplayObject::setColorTransform(const ColorTransform& color) {
    if (color == colorTransform_) return;
    placementChanging();
    colorTransform_ = color;
}

// Filters draw around the content, so they change the object's own area.
void DisplayObject::setFilters(std::vector<GlowFilter> filters) {
    if (filters == filters_) return;
    touch();
    filters_ = std::move(filters);
}

void DisplayObject::setCacheAsBitmap(bool cache) {
    if (cache == cacheAsBitmap_) return;
    touch();
    cacheAsBitmap_ = cache;
    // Without caching the kept image has no more use and is freed at once.
    if (!cache) renderCache_.reset();
}

void DisplayObject::setName(std::string name) { name_ = std::move(name); }

// Const, so that code drawing a const object can store the image it made.
void DisplayObject::setRenderCache(std::unique_ptr<RenderCache> cache) const { renderCache_ = std::move(cache); }

// Announces a change to what the object itself draws. The revision rises before the damage is
// measured, so that measurement is stored under the new revision with the old content; clearing
// known forces the next caller to measure again.
void DisplayObject::touch() {
    ++revision_;
    treeChanged(true);
    noteDamage();
    // noteDamage measured the old content; the change itself comes after this returns.
    knownBounds_.known = false;
}

// The object's own tree revision stays as it is, because moving or fading it changes nothing in
// its own space. Its kept local bounds therefore survive a move, while those of its ancestors go
// stale.
void DisplayObject::placementChanging() {
    treeChanged(false);
    noteDamage();
}

void DisplayObject::treeChanged(bool self) {
    if (self) ++treeRevision_;
    for (DisplayObject* p = parent_; p; p = p->parent_) ++p->treeRevision_;
}

void DisplayObject::noteDamage() {
    // Only the first change records the old area; when setY() follows setX(), it finds
    // damagePending_ set and returns. The stage itself is left out.
    if (!stage_ || damagePending_ || stage_ == this) return;
    stage_->addDamage(*this);
    damagePending_ = true;
    stage_->pendingDamage_.insert(this);
}

void DisplayObject::leaveStage(bool stageAlive) {
    // pendingDamage_ holds raw pointers, so an object leaving a living stage must take itself out.
    // When the stage is going, its set must not be touched.
    if (damagePending_ && stageAlive && stage_) stage_->pendingDamage_.erase(this);
    damagePending_ = false;
    stage_ = nullptr;
}

Matrix DisplayObject::transformMatrix() const {
    double c, s;
    cosSin(rotation_, c, s);
    // Scale applies before rotation, then the offset: with scaleX 2 and a turn of 90 degrees, the
    // local point 1,0 lands at x_, y_ + 2.
    return {scaleX_ * c, scaleX_ * s, -scaleY_ * s, scaleY_ * c, x_, y_};
}

void DisplayObject::setTransformMatrix(const Matrix& m) {
    if (m == transformMatrix()) return;
    placementChanging();
    x_ = m.tx;
    y_ = m.ty;
    scaleX_ = std::hypot(m.a, m.b);
    double det = m.a * m.d - m.b * m.c;
    // scaleX_ comes from hypot and cannot be negative, so any mirroring goes into scaleY_. A
    // matrix with a = -1 and d = 1 becomes scaleX 1, scaleY -1 and rotation 180, which multiplies
    // out to the same matrix.
    scaleY_ = std::hypot(m.c, m.d) * (det < 0 ? -1 : 1);
    setRotation(std::atan2(m.b, m.a) * 180 / kPi);
}

// The object's own transform comes first, then each parent's in turn. Off the stage the walk ends
// after the topmost ancestor, whose transform is still included.
Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m;
    // The stage's space is the global space: its own placement is never applied.
    for (const DisplayObject* o = this; o && o != o->stage_; o = o->parent_) m = m.then(o->transformMatrix());
    return m;
}

// Measured in the parent's space, so rotation counts: a 10 by 20 object turned by 90 degrees is 20
// wide.
double DisplayObject::width() const {
    auto b = subtreeBounds(transformMatrix(), true);
    return b ? b->width : 0;
}

double DisplayObject::height() const {
    auto b = subtreeBounds(transformMatrix(), true);
    return b ? b->height : 0;
}

// The size in the parent follows the scale linearly, so the scale that gives the asked
// size is found from the unscaled (local) size.
void DisplayObject::setWidth(double width) {
    auto local = subtreeBounds({}, true);
    // Without a positive local width no scale could give the wanted size, and the division would
    // fail, so the request is ignored.
    if (!local || local->width <= 0 || !std::isfinite(width)) return;
    // A mirrored object stays mirrored: at a local width of 50 and scaleX -1, a width of 100 gives
    // scaleX -2. The sign of the argument has no effect.
    setScaleX(std::copysign(width / local->width, scaleX_));
}

void DisplayObject::setHeight(double height) {
    auto local = subtreeBounds({}, true);
    if (!local || local->height <= 0 || !std::isfinite(height)) return;
    setScaleY(std::copysign(height / local->height, scaleY_));
}

// Asked from outside, the bounds see every pixel write delivered first: a buffer released
// under a bitmap has no size any more.
std::optional<Rect> DisplayObject::subtreeBounds(const Matrix& toSpace, bool includeStrokes) const {
    // Done once here, before the walk; boundsIn() calls itself for the children without delivering
    // again.
    PixelWatchers::deliver();
    return boundsIn(toSpace, includeStrokes);
}

namespace {

// A box mapped through a matrix that neither turns nor skews is the exact box of the
// mapped content.
bool keepsAxes(const Matrix& m) { return m.b == 0 && m.c == 0; }

}  // namespace

std::optional<Rect> DisplayObject::boundsIn(const Matrix& toSpace, bool includeStrokes) const {
    // The kept bounds include strokes and lie in local space, so they serve only requests with
    // strokes and matrices that map a box to a box. Everything else takes the full walk below.
    if (includeStrokes && keepsAxes(toSpace)) {
        const auto& local = knownBounds().bounds;
        if (!local) return std::nullopt;
        BoundsAccumulator acc;
        acc.add(*local, toSpace);
        return acc.result();
    }
    BoundsAccumulator acc;
    if (auto own = contentBounds(includeStrokes)) acc.add(*own, toSpace);
    if (const auto* kids = childList()) {
        for (const auto& child : *kids) {
            // The child gets the combined matrix instead of having its finished box turned. For a
            // 10 by 10 child turned by 45 degrees inside a parent turned by -45, this gives a
            // width of about 10, where a box around a box would give 20.
            if (auto b = child->boundsIn(child->transformMatrix().then(toSpace), includeStrokes)) acc.add(*b);
        }
    }
    return acc.result();
}

// Built from the children's own kept bounds, so that a change deep in the tree costs a
// walk along its ancestors only; a turned child is measured through its turn, exactly.
const DisplayObject::KnownBounds& DisplayObject::knownBounds() const {
    // touch() clears known, and a change further down raises treeRevision_; either one leads to a
    // new measurement.
    if (knownBounds_.known && knownBounds_.treeRevision == treeRevision_) return knownBounds_;
    BoundsAccumulator acc;
    if (auto own = contentBounds(true)) acc.add(*own);
    double childReach = 0;
    if (const auto* kids = childList()) {
        for (const auto& child : *kids) {
            if (auto b = child->boundsIn(child->transformMatrix(), true)) acc.add(*b);
            childReach = std::max(childReach, child->knownBounds().filterReach);
        }
    }
    // Filters of nested objects add up, while siblings do not: an own reach of 4 over children
    // reaching 6 and 10 gives 14.
    knownBounds_ = {true, treeRevision_, acc.result(), filterReach(*this) + childReach};
    return knownBounds_;
}

double DisplayObject::subtreeFilterReach() const { return knownBounds().filterReach; }

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    Matrix m = spaceToSpace(*this, targetSpace);
    if (auto b = subtreeBounds(m, true)) return *b;
    // An object with nothing to measure gives an empty rectangle at the place of its origin in the
    // target space.
    Point origin = m.apply(Point{0, 0});
    return {origin.x, origin.y, 0, 0};
}

Rect DisplayObject::getRect(const DisplayObject* targetSpace) const {
    Matrix m = spaceToSpace(*this, targetSpace);
    // Same as getBounds(), but with strokes left out.
    if (auto b = subtreeBounds(m, false)) return *b;
    Point origin = m.apply(Point{0, 0});
    return {origin.x, origin.y, 0, 0};
}

Point DisplayObject::localToGlobal(Point local) const { return concatenatedMatrix().apply(local); }

Point DisplayObject::globalToLocal(Point global) const {
    return concatenatedMatrix().inverted().apply(global);
}

Point DisplayObject::mousePosition() const {
    // Off the stage there is no pointer to ask, so the answer is 0,0.
    if (!stage_) return {};
    return globalToLocal(stage_->input().pointerPosition());
}

bool DisplayObject::mayHit(Point local) const {
    // Hit tests count edge points and give hairlines a width of one, which bounds leave out.
    constexpr double kSlack = 1;
    const auto& b = knownBounds().bounds;
    // A cheap rejection before the shapes are tested: bounds from 0 to 10 let x from -1 to 11
    // through. Without bounds nothing can be hit.
    return b && local.x >= b->x - kSlack && local.x <= b->right() + kSlack && local.y >= b->y - kSlack &&
           local.y <= b->bottom() + kSlack;
}

bool DisplayObject::hitTestShape(Point local) const {
    if (!mayHit(local)) return false;
    if (hitTestContent(local)) return true;
    const auto* kids = childList();
    if (!kids) return false;
    // Topmost child first, each tested in its own space: for a child at x 20, the local point 30,5
    // becomes 10,5. Invisible children are skipped, but this object's own visible_ is left to the
    // caller.
    for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
        const DisplayObject& child = **it;
        if (!child.visible_) continue;
        Matrix m = child.transformMatrix();
        // A scale of 0 flattens the child and has no inverse to map the point with.
        if (!m.invertible()) continue;
        if (child.hitTestShape(m.inverted().apply(local))) return true;
    }
    return false;
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    Matrix m = concatenatedMatrix();
    if (shapeFlag) {
        if (!m.invertible()) return false;
        return hitTestShape(m.inverted().apply(Point{stageX, stageY}));
    }
    // Without shapeFlag the box in global space decides, so the empty corners around a turned
    // object count as hits.
    auto b = subtreeBounds(m, true);
    return b && b->contains(stageX, stageY);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    // Both boxes are taken in global space, so the two objects need not share a parent. Only boxes
    // are compared, and an object without bounds meets nothing.
    auto mine = subtreeBounds(concatenatedMatrix(), true);
    auto theirs = other.subtreeBounds(other.concatenatedMatrix(), true);
    return mine && theirs && mine->intersects(*theirs);
}

void DisplayObject::drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const {
    Renderer::drawTree(cr, *this, color, smoothing);
}

std::vector<NotificationSource*> DisplayObject::eventAncestors() const {
    std::vector<NotificationSource*> chain;
    // Nearest parent first, the root last.
    for (DisplayObject* p = parent_; p; p = p->parent_) chain.push_back(p);
    return chain;
}

const MemberTable& DisplayObject::classMembers() {
    using D = DisplayObject;
    // Built on the first call and shared from then on, on top of Object's members. Writes go
    // through the public setters, so the checks for unchanged values and the damage notes apply to
    // scripts too. A null name becomes an empty string, because toString() would give "null".
    static const auto table =
        MemberTableOf<D>("DisplayObject", &Object::classMembers())
            .property("x", [](const D& o) { return o.x(); }, [](D& o, const Value& v) { o.setX(v.toNumber()); })
            .property("y", [](const D& o) { return o.y(); }, [](D& o, const Value& v) { o.setY(v.toNumber()); })
            .property("scaleX", [](const D& o) { return o.scaleX(); },
                      [](D& o, const Value& v) { o.setScaleX(v.toNumber()); })
            .property("scaleY", [](const D& o) { return o.scaleY(); },
                      [](D& o, const Value& v) { o.setScaleY(v.toNumber()); })
            .property("rotation", [](const D& o) { return o.rotation(); },
                      [](D& o, const Value& v) { o.setRotation(v.toNumber()); })
            .property("alpha", [](const D& o) { return o.alpha(); },
                      [](D& o, const Value& v) { o.setAlpha(v.toNumber()); })
            .property("visible", [](const D& o) { return o.visible(); },
                      [](D& o, const Value& v) { o.setVisible(v.toBool()); })
            .property("name", [](const D& o) { return o.name(); },
                      [](D& o, const Value& v) { o.setName(v.isNull() ? std::string() : v.toString()); })
            .property("width", [](const D& o) { return o.width(); },
                      [](D& o, const Value& v) { o.setWidth(v.toNumber()); })
            .property("height", [](const D& o) { return o.height(); },
                      [](D& o, const Value& v) { o.setHeight(v.toNumber()); })
            .property("cacheAsBitmap", [](const D& o) { return o.cacheAsBitmap(); },
                      [](D& o, const Value& v) { o.setCacheAsBitmap(v.toBool()); });
    return table;
}

}  // namespace platform
