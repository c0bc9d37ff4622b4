#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationSource.h"
#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Drawable.h"
#include "platform/gfx/GlowFilter.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

namespace platform {

class DisplayContainer;
class InputTarget;
class Stage;
struct RenderCache;

// A node of the display tree. Its transform places it in its parent (scale, then rotation,
// then translation); colour transform, alpha and filters apply to it and its subtree.
// Parents own their children (std::shared_ptr); parent() is a plain back pointer that the
// parent clears. Events sent to a display object travel through its parent chain (capture
// from the stage down, bubbling back up). See DisplayEvent.h for the tree's notifications.
class DisplayObject : public NotificationSource, public Drawable {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Also tells the frame broadcasts that the object may listen to them.
    ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                int priority = 0) override;

    // --- placement
    double x() const { return x_; }
    // Virtual for components that remember where they were placed from outside.
    virtual void setX(double x);
    double y() const { return y_; }
    virtual void setY(double y);
    double scaleX() const { return scaleX_; }
    void setScaleX(double scale);
    double scaleY() const { return scaleY_; }
    void setScaleY(double scale);
    // Degrees, kept within -180 to 180.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    // Width and height of the bounds in the parent's space (strokes included). Setting one
    // changes the scale so that the bounds get that size; objects with a box of their own
    // (text fields) size the box instead, and components with a logical size may report it.
    virtual double width() const;
    virtual void setWidth(double width);
    virtual double height() const;
    virtual void setHeight(double height);

    // Local space → parent space.
    Matrix transformMatrix() const;
    // Takes position, scale and rotation from the matrix (a skew is not kept).
    void setTransformMatrix(const Matrix& m);
    // Local space → stage space (off stage: → the space of the topmost ancestor).
    Matrix concatenatedMatrix() const;

    // --- appearance
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);  // clamped to 0..1
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& color);
    const std::vector<GlowFilter>& filters() const { return filters_; }
    void setFilters(std::vector<GlowFilter> filters);
    // A hint that the subtree changes rarely and may be drawn from a cached image.
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool cache);

    const std::string& name() const { return name_; }
    void setName(std::string name);

    // --- tree
    DisplayContainer* parent() const { return parent_; }
    Stage* stage() const { return stage_; }

    // --- geometry
    // Bounds of this object and its descendants in targetSpace's coordinates (null: this
    // object's own space). Strokes are included; getRect leaves them out. An object with
    // nothing drawn gives an empty rectangle at its origin.
    Rect getBounds(const DisplayObject* targetSpace) const;
    Rect getRect(const DisplayObject* targetSpace) const;
    Point localToGlobal(Point local) const;
    Point globalToLocal(Point global) const;
    // The pointer position in local coordinates (0, 0 when there is no stage).
    Point mousePosition() const;
    // Stage point over this object: by its drawn shape (descendants included, invisible ones
    // skipped; transparent bitmap pixels and points outside every path miss) with shapeFlag,
    // else by its bounds.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    // The two objects' bounds in stage space overlap.
    bool hitTestObject(const DisplayObject& other) const;

    // --- hooks for classes that draw something of their own (shapes, bitmaps, text)
    // Draws the object's own content (not its children) in local coordinates. The renderer
    // has already applied colour transforms that are more than an alpha; alpha is what is
    // left to multiply in. smoothing allows bilinear sampling of images.
    virtual void renderContent(cairo_t* cr, double alpha, bool smoothing) const {}
    // Bounds of the own content in local coordinates; nullopt when nothing is drawn.
    virtual std::optional<Rect> contentBounds(bool includeStrokes) const { return std::nullopt; }
    // The local point is on the own content's drawn shape.
    virtual bool hitTestContent(Point local) const { return false; }
    // Text shown by the object, for tree dumps (text fields have one).
    virtual std::optional<std::string> dumpText() const { return std::nullopt; }

    // Bounds of the subtree mapped through toSpace (local → that space); nullopt when the
    // subtree draws nothing. Invisible descendants count, as they do for width and height.
    // With strokes and a toSpace that neither turns nor skews, they come from the local
    // bounds kept until the subtree's drawing changes, so frames measure little.
    std::optional<Rect> subtreeBounds(const Matrix& toSpace, bool includeStrokes) const;
    // Target pixels the filters of the subtree draw past its bounds: its own reach plus the
    // largest of its children's (kept with the bounds).
    double subtreeFilterReach() const;
    // The local point hits the drawn shape of this object or a visible descendant.
    bool hitTestShape(Point local) const;
    // The local point lies within (or just around) the subtree's bounds, strokes and
    // invisible descendants included, so that it may hit the subtree; false means it
    // cannot. Uses the kept bounds, so hit testing skips whole subtrees cheaply.
    bool mayHit(Point local) const;

    // Type checks for the hot paths of input and drawing, cheaper than dynamic_cast.
    virtual InputTarget* asInputTarget() { return nullptr; }
    virtual DisplayContainer* asContainer() { return nullptr; }
    // The children of a container, in drawing order; null for other objects.
    const std::vector<std::shared_ptr<DisplayObject>>* childObjects() const { return childList(); }

    // Drawable: draws the subtree with the context's transform as this object's space; the
    // object's own transform, alpha, colour transform and visibility are not applied (the
    // caller places it), its filters are.
    void drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const override;

    // Changes whenever something that affects the drawing of this object (not its
    // children) changes; subclasses call touch() when their content changes.
    std::uint64_t revision() const { return revision_; }
    // Changes whenever the drawing of the subtree in this object's own space changes: its
    // content, its filters, or anything about a descendant. Moving the object itself or
    // changing its alpha or colour transform does not change it (they change the parent's).
    std::uint64_t treeRevision() const { return treeRevision_; }

    // The renderer's cached image of the subtree (cacheAsBitmap, filters); null when none.
    RenderCache* renderCache() const { return renderCache_.get(); }
    void setRenderCache(std::unique_ptr<RenderCache> cache) const;

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }
    std::vector<NotificationSource*> eventAncestors() const override;
    // The object's own content is about to change (or has changed without moving its
    // bounds): its screen area is damaged and cached images of it and its ancestors are
    // dropped. Call it before a change that can move the bounds, so the old area is known.
    void touch();

private:
    friend class DisplayContainer;
    friend class Stage;

    // The children, for containers; lets geometry walk the tree without casts.
    virtual const std::vector<std::shared_ptr<DisplayObject>>* childList() const { return nullptr; }

    // Before a change of the object's placement or appearance in its parent.
    void placementChanging();
    // Bumps the tree revision of this object (when self) and of every ancestor.
    void treeChanged(bool self);
    // Adds the object's current screen area to its stage's damage, once per frame: later
    // changes in the same frame are covered by the area taken when the frame is drawn.
    void noteDamage();
    // Off the stage: forgets pending damage (the stage may be gone already when !stageAlive).
    void leaveStage(bool stageAlive);

    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    double alpha_ = 1;
    bool visible_ = true;
    bool cacheAsBitmap_ = false;
    ColorTransform colorTransform_;
    std::vector<GlowFilter> filters_;
    std::string name_;
    DisplayContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
    std::uint64_t revision_ = 0;
    std::uint64_t treeRevision_ = 0;
    // The subtree's local bounds (strokes included) and filter reach, valid for one tree
    // revision. Nothing measures between a change's notice and the change, except the
    // object's own old area in noteDamage, which touch() forgets afterwards.
    struct KnownBounds {
        bool known = false;
        std::uint64_t treeRevision = 0;
        std::optional<Rect> bounds;
        double filterReach = 0;
    };
    const KnownBounds& knownBounds() const;
    // subtreeBounds without delivering pixel changes first (for the walk itself).
    std::optional<Rect> boundsIn(const Matrix& toSpace, bool includeStrokes) const;
    mutable KnownBounds knownBounds_;
    bool damagePending_ = false;  // in the stage's list of objects whose new area is due
    mutable std::unique_ptr<RenderCache> renderCache_;
    std::uint64_t serial_;  // identifies the object in the registry of frame listeners
};

}  // namespace platform
