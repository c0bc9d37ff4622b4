/*
 * Shared base for the display tests: a fixture that owns a headless stage for the length of one
 * test, a maker of named objects, a recorder of handled events and an image comparison. The names
 * link these parts, since the recorder identifies an object by its name and expected event lists
 * are written with them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Event.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/ManualClockTest.h"

namespace platform::testing {

// A test with a headless 200 × 100 stage on the manual clock.
class DisplayTest : public ManualClockTest {
protected:
    // The base class goes first here and last in TearDown, so the stage lives entirely within the
    // time the base fixture is set up.
    void SetUp() override {
        ManualClockTest::SetUp();
        headless_.emplace(200, 100);
    }
    void TearDown() override {
        headless_.reset();
        ManualClockTest::TearDown();
    }
    Stage& stage() { return headless_->stage(); }
    HeadlessStage& headless() { return *headless_; }

private:
    // Empty outside SetUp and TearDown, so stage() and headless() must not be used from a
    // constructor or a member initialiser.
    std::optional<HeadlessStage> headless_;
};

template <class T>
std::shared_ptr<T> named(std::string name) {
    auto object = std::make_shared<T>();
    object->setName(std::move(name));
    return object;
}

// Records (type, name of the object handling it) for the events it listens to.
class EventRecord {
public:
    using Entry = std::pair<std::string, std::string>;

    // The listeners keep plain pointers to this record and to the object, so both must outlive any
    // dispatch. The name is read when the event arrives.
    void listen(DisplayObject& object, const std::vector<std::string>& types, bool useCapture = false) {
        DisplayObject* handler = &object;
        for (const auto& type : types) {
            object.addEventListener(
                type, [this, handler](Event& e) { entries_.emplace_back(e.type(), handler->name()); }, useCapture);
        }
    }
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

// An expected image: one character per pixel, looked up in the palette (0xAARRGGBB).
inline void expectPixels(const PixelBuffer& image, const std::vector<std::string>& rows,
                         const std::map<char, std::uint32_t>& palette, int tolerance = 0) {
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_EQ(image.height(), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.width(), static_cast<int>(rows[y].size())) << "row " << y;
        for (int x = 0; x < image.width(); ++x) {
            // A character missing from the palette throws.
            std::uint32_t want = palette.at(rows[y][x]);
            std::uint32_t got = image.getPixel32(x, y);
            // The tolerance applies to each 8-bit channel on its own, alpha included.
            for (int shift = 0; shift < 32; shift += 8) {
                int a = static_cast<int>((want >> shift) & 0xFF);
                int b = static_cast<int>((got >> shift) & 0xFF);
                if (std::abs(a - b) > tolerance) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": expected " << std::hex << want << " got " << got;
                    return;
                }
            }
        }
    }
}

}  // namespace platform::testing
