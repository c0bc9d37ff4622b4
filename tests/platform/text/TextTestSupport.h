/*
 * Gives the text tests a headless stage with simulated input, and functions that render a field
 * and examine its pixels. The fixture builds the stage and its input in SetUp and takes them down
 * again in TearDown, so stage(), input() and addField() work only between the two. A derived
 * fixture that overrides SetUp has to call this one first. The pixel functions need no fixture and
 * also work on fields without a stage.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/ManualClockTest.h"

namespace platform::testing {

// A headless 400 × 200 stage on the manual clock with input.
class TextTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        headless_.emplace(400, 200);
        // The injector is built on the stage, so the stage has to exist first.
        input_.emplace(headless_->stage());
    }
    void TearDown() override {
        // The reverse of the order in SetUp: the injector goes before the stage it was built on.
        input_.reset();
        headless_.reset();
        ManualClockTest::TearDown();
    }
    Stage& stage() { return headless_->stage(); }
    InputInjector& input() { return *input_; }

    // A field of the given box on the stage at (x, y).
    std::shared_ptr<TextField> addField(double x, double y, double width, double height) {
        auto field = std::make_shared<TextField>();
        field->setX(x);
        field->setY(y);
        field->setWidth(width);
        field->setHeight(height);
        // The stage and the caller both hold the field, so a test can keep using the returned
        // pointer.
        stage().addChild(field);
        return field;
    }

private:
    // Optional so that construction waits for SetUp, after the base fixture has been set up.
    std::optional<HeadlessStage> headless_;
    std::optional<InputInjector> input_;
};

// The field alone over white, in a buffer of its box size.
inline std::shared_ptr<PixelBuffer> renderField(const TextField& field) {
    // Fractions of a pixel are cut off, and an empty box still gives a buffer of 1 × 1.
    auto image = std::make_shared<PixelBuffer>(static_cast<int>(std::max(1.0, field.boxWidth())),
                                               static_cast<int>(std::max(1.0, field.boxHeight())), false, 0xFFFFFFFF);
    Renderer().render(field, *image);
    return image;
}

// Pixels that are not white.
inline int inkPixels(const PixelBuffer& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison adds 1 for each pixel with any colour, however faint.
        for (int x = 0; x < image.width(); ++x) count += image.getPixel(x, y) != 0xFFFFFF;
    }
    return count;
}

// Pixels within `tolerance` of the colour in each channel.
inline int pixelsNear(const PixelBuffer& image, std::uint32_t rgb, int tolerance = 40) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            std::uint32_t p = image.getPixel(x, y);
            bool near = true;
            // Shifts of 0, 8 and 16 pick blue, green and red. With a tolerance of 40, a red of 220
            // still counts as near 255, but 210 does not.
            for (int shift = 0; shift < 24; shift += 8) {
                int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
                near = near && std::abs(a - b) <= tolerance;
            }
            count += near;
        }
    }
    return count;
}

// Exact equality, alpha included. Images of different sizes are unequal, and that check also keeps
// the loops inside both buffers.
inline bool sameImage(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) return false;
        }
    }
    return true;
}

}  // namespace platform::testing
