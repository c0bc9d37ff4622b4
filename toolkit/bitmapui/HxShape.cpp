/*
 * Paints a filled rectangle, circle or polygon, with an optional outline, onto a child Shape
 * placed beneath the component's other children. The meaning of a size depends on workMode_, so a
 * change of mode applies the current size again. Polygon points are kept as "x_y" texts, set all
 * at once or gathered one by one through onDraw, and are parsed at each draw. draw repaints from
 * the stored state alone, so a change shows only after invalidate has led to a new draw.
 */
#include "toolkit/bitmapui/HxShape.h"

#include <cmath>

#include "platform/display/Shape.h"
#include "platform/io/NumberText.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/util/StringUtil.h"

namespace halvern::bitmapui {

using platform::NumberText;
using platform::Value;
using halvern::util::StringUtil;

namespace {

// "x_y" as two numbers; nullopt for anything else.
std::optional<platform::Point> parsePoint(const std::string& text) {
    // "10_20" gives (10, 20) and "-5_3.5" gives (-5, 3.5), while "10" and "10_20_30" have the
    // wrong number of parts and are refused.
    const auto parts = StringUtil::splitAt(text, '_');
    if (parts.size() != 2) return std::nullopt;
    const double x = NumberText::toNumber(parts[0]), y = NumberText::toNumber(parts[1]);
    if (std::isnan(x) || std::isnan(y)) return std::nullopt;
    return platform::Point{x, y};
}

std::uint32_t toUint(const Value& v) { return NumberText::toUint32(v.toNumber()); }

}  // namespace

HxShape::HxShape() : shape_(std::make_shared<platform::Shape>()) {
    shape_->setName("_shape");
    addChildAt(shape_, 0);
}

HxShape::~HxShape() = default;

const ComponentSchema& HxShape::classSchema() {
    using S = HxShape;
    // The step order decides the result. The size from step 1 is taken under the default mode, the
    // mode at step 5 applies it again under its own rule, and step 11 reads the size once more.
    // The radius follows at step 12 because a circle's size also sets radius_: with width 80 and
    // radius 30 it would otherwise stay at 80.
    static const auto schema =
        ComponentSchemaOf<HxShape>("HxShape", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxShape>(); })
            .property("workMode", [](const S& s) { return s.workMode_; }, [](S& s, const Value& v) { s.setWorkMode(toUint(v)); })
            .property("fillColor", [](const S& s) { return s.fillColor_; }, [](S& s, const Value& v) { s.setFillColor(toUint(v)); })
            .property("color", [](const S& s) { return s.color_; }, [](S& s, const Value& v) { s.setColor(toUint(v)); })
            .property("fillAlpha", [](const S& s) { return s.fillAlpha_; }, [](S& s, const Value& v) { s.setFillAlpha(v.toNumber()); })
            .property("tickNess", [](const S& s) { return s.tickNess_; }, [](S& s, const Value& v) { s.setTickNess(v.toNumber()); })
            .property("tickNessAlpha", [](const S& s) { return s.tickNessAlpha_; },
                      [](S& s, const Value& v) { s.setTickNessAlpha(v.toNumber()); })
            .property("offX", [](const S& s) { return s.offX_; }, [](S& s, const Value& v) { s.setOffX(v.toNumber()); })
            .property("offY", [](const S& s) { return s.offY_; }, [](S& s, const Value& v) { s.setOffY(v.toNumber()); })
            .property("radius", [](const S& s) { return s.radius_; }, [](S& s, const Value& v) { s.setRadius(v.toNumber()); })
            .property("maskName", [](const S& s) { return s.maskName_; }, [](S& s, const Value& v) { s.setMaskName(v.toString()); })
            .property("pointString", [](const S& s) { return s.pointString(); },
                      [](S& s, const Value& v) { s.setPointString(v.toString()); })
            .getter("drawWidth", [](const S& s) { return s.drawWidth_; })
            .getter("drawHeight", [](const S& s) { return s.drawHeight_; })
            .method("startDraw", [](S& s, const platform::ValueList&) { s.startDraw(); })
            .method("onDraw", [](S& s, const platform::ValueList& a) {
                s.onDraw(a.size() > 0 ? a[0].toNumber() : 0, a.size() > 1 ? a[1].toNumber() : 0, a.size() > 2 && a[2].toBool());
            })
            .method("clear", [](S& s, const platform::ValueList&) { s.clear(); })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding); the size is read twice, before and after the mode
            .withoutCommonXml()
            .step(1, [](S& s, const LayoutContext& c) {
                s.setSize(c.element.uint32Attribute("width"), c.element.uint32Attribute("height"));
            })
            .attribute("alpha", AttributeKind::Opacity, [](const S& s) { return s.alpha(); }, 2,
                       [](S& s, const Value& v) { s.setAlpha(v.toNumber()); }, {.in = ExportIn::None})
            .attribute("maskName", AttributeKind::Text, &S::maskName, 10, &S::setMaskName)
            .attribute("fillAlpha", AttributeKind::Number, &S::fillAlpha, 8, &S::setFillAlpha)
            .attribute("tickNessAlpha", AttributeKind::Number, &S::tickNessAlpha, 9, &S::setTickNessAlpha)
            .commonAttribute("name", ExportIn::Layout)
            .commonAttribute("x", ExportIn::Layout)
            .commonAttribute("y", ExportIn::Layout)
            .attribute("fillColor", AttributeKind::Uint32, &S::fillColor, 3, &S::setFillColor)
            .attribute("workMode", AttributeKind::Uint32, &S::workMode, 5, &S::setWorkMode)
            .attribute("tickNess", AttributeKind::Number, &S::tickNess, 4, &S::setTickNess)
            .attribute("color", AttributeKind::Uint32, &S::color, 6, &S::setColor)
            .attribute("offX", AttributeKind::Number, &S::offX, 7, &S::setOffX)
            .attribute("offY", AttributeKind::Number, &S::offY, 7, &S::setOffY)
            .size(11)
            .attribute("radius", AttributeKind::Number, &S::radius, 12, &S::setRadius)
            .attribute("pointString", AttributeKind::Text, &S::pointString, 13, &S::setPointString);
    return schema;
}

// For a circle w is the radius, not the diameter, and h is ignored: setSize(30, 50) gives radius_
// 30 and a width_ and height_ of 30. A polygon takes its extent from its points, so there the call
// only asks for a redraw. An unknown mode changes nothing.
void HxShape::setSize(std::uint32_t w, std::uint32_t h) {
    switch (workMode_) {
    case RECT:
        drawWidth_ = w;
        drawHeight_ = h;
        width_ = w;
        height_ = h;
        invalidate();
        break;
    case CIRCLE:
        radius_ = w;
        width_ = height_ = w;
        invalidate();
        break;
    case CUSTOM: invalidate(); break;
    default: break;
    }
}

// Setting the same mode again is a no-op. Otherwise the current size goes through setSize, so that
// the fields of the new mode are filled: an 80 by 40 rectangle turned into a circle gets radius_
// 80, and its height_ becomes 80 as well.
void HxShape::setWorkMode(std::uint32_t mode) {
    if (mode == workMode_) return;
    workMode_ = mode;
    setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
}

// Joins the stored points again instead of returning the text last set, so points added by onDraw
// are included.
std::string HxShape::pointString() const {
    std::string out;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) out += ',';
        out += points_[i];
    }
    return out;
}

void HxShape::setPointString(const std::string& text) {
    pointText_ = text;
    points_ = StringUtil::splitAt(text, ',');
    invalidate();
}

// Collects points while over is false and redraws only when it is true; that last call's
// coordinates are not added. The position is a global one: for an unscaled component at (100, 50),
// the point (110, 70) is stored as "10_20", the form parsePoint reads.
void HxShape::onDraw(double px, double py, bool over) {
    if (over) {
        invalidate();
        return;
    }
    const platform::Point local = globalToLocal({px, py});
    points_.push_back(AttributeText::number(local.x) + "_" + AttributeText::number(local.y));
}

// Erases the picture and takes the shape off the component, but keeps the points and settings. The
// parent check lets a second call pass without removing the shape twice.
void HxShape::clear() {
    shape_->graphics().clear();
    if (shape_->parent() == this) removeChild(*shape_);
}

void HxShape::draw() {
    platform::Graphics& g = shape_->graphics();
    g.clear();
    // The comparison relies on RECT and CIRCLE having lower values than CUSTOM. A mode above that
    // leaves the shape empty, as the old picture has already been cleared. The offsets move
    // rectangles and circles only; polygon points are used as they are.
    if (workMode_ <= CUSTOM) {
        g.beginFill(fillColor_, fillAlpha_);
        if (tickNess_ > 0) g.lineStyle(tickNess_, color_, tickNessAlpha_);
        if (workMode_ == RECT) g.drawRect(offX_, offY_, drawWidth_, drawHeight_);
        else if (workMode_ == CIRCLE) g.drawCircle(offX_, offY_, radius_);
        else drawPolygon();
        g.endFill();
    }
    HxComponent::draw();
}

// Points that are not two numbers are skipped.
void HxShape::drawPolygon() {
    platform::Graphics& g = shape_->graphics();
    // Stays true until a point parses, so the pen is placed at the first usable one: "5,0_0,10_0"
    // skips "5", moves to (0, 0) and draws a line to (10, 0).
    bool first = true;
    for (const auto& text : points_) {
        const auto p = parsePoint(text);
        if (!p) continue;
        if (first) g.moveTo(p->x, p->y);
        else g.lineTo(p->x, p->y);
        first = false;
    }
}

}  // namespace halvern::bitmapui
