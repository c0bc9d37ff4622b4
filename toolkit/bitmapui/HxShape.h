/*
 * Holds the figure's settings beside the surface they are painted on. Most setters go through
 * change, which stores a new value and requests a redraw; setSize, setWorkMode and setPointString
 * do their own storing because one call affects several fields or needs parsing. The base class
 * later calls draw, which reads the fields as they are at that moment, so the order of setter
 * calls matters only where two of them write the same field.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Shape;
}

namespace halvern::bitmapui {

// A filled, optionally outlined rectangle, circle or polygon. Property changes are
// coalesced into one redraw at the next frame tick. maskName is stored and exported only.
class HxShape : public HxComponent {
public:
    static constexpr std::uint32_t RECT = 0;
    static constexpr std::uint32_t CIRCLE = 1;
    static constexpr std::uint32_t CUSTOM = 2;

    HxShape();
    ~HxShape() override;

    static const ComponentSchema& classSchema();
    const ComponentSchema& schema() const override { return classSchema(); }

    void setSize(std::uint32_t w, std::uint32_t h) override;
    std::uint32_t workMode() const { return workMode_; }
    void setWorkMode(std::uint32_t mode);
    std::uint32_t fillColor() const { return fillColor_; }
    void setFillColor(std::uint32_t v) { change(fillColor_, v); }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t v) { change(color_, v); }
    double fillAlpha() const { return fillAlpha_; }
    void setFillAlpha(double v) { change(fillAlpha_, v); }
    double tickNess() const { return tickNess_; }
    void setTickNess(double v) { change(tickNess_, v); }
    double tickNessAlpha() const { return tickNessAlpha_; }
    void setTickNessAlpha(double v) { change(tickNessAlpha_, v); }
    double offX() const { return offX_; }
    void setOffX(double v) { change(offX_, v); }
    double offY() const { return offY_; }
    void setOffY(double v) { change(offY_, v); }
    double radius() const { return radius_; }
    void setRadius(double v) { change(radius_, v); }
    const std::string& maskName() const { return maskName_; }
    // No redraw is requested, since draw doesn't read the name.
    void setMaskName(std::string name) { maskName_ = std::move(name); }
    // The points joined by ",".
    std::string pointString() const;
    void setPointString(const std::string& text);
    // The raw "x_y" texts, including entries that drawing skips.
    const std::vector<std::string>& points() const { return points_; }
    double drawWidth() const { return drawWidth_; }
    double drawHeight() const { return drawHeight_; }

    // Drops the points without asking for a redraw, so the old polygon stays visible until the
    // next one.
    void startDraw() { points_.clear(); }
    // A stage point joins the polygon; over asks for the redraw instead.
    void onDraw(double px, double py, bool over);
    // Takes the drawing surface out for good.
    void clear();
    const std::shared_ptr<platform::Shape>& surface() const { return shape_; }

protected:
    void draw() override;

private:
    template <class T>
    void change(T& field, T value) {
        // Setting an equal value costs no redraw. A NaN is never equal to itself, so setting it
        // again does request one.
        if (field == value) return;
        field = value;
        invalidate();
    }
    void drawPolygon();

    // One of RECT, CIRCLE or CUSTOM; other values are accepted and draw nothing.
    std::uint32_t workMode_ = RECT;
    std::uint32_t fillColor_ = 0;
    double fillAlpha_ = 1;
    double tickNess_ = 0;
    std::uint32_t color_ = 0;
    double tickNessAlpha_ = 1;
    double offX_ = 0, offY_ = 0;
    // Written by setRadius and, in circle mode, by setSize, so the later call wins.
    double radius_ = 0;
    // The rectangle's size, written by setSize in RECT mode alone. The other modes leave it, so it
    // can differ from width_ and height_.
    double drawWidth_ = 0, drawHeight_ = 0;
    std::vector<std::string> points_;
    std::optional<std::string> pointText_;  // _pointString
    std::string maskName_;
    std::shared_ptr<platform::Shape> shape_;
};

}  // namespace halvern::bitmapui
