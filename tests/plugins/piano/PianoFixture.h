#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/InputDispatcher.h"
#include "platform/testing/HeadlessStage.h"
#include "plugins/piano/MyEvent.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/UserData.h"

namespace plugins::piano::testing {

// A headless stage on the manual clock, with the built media.
class PianoFixture : public ::testing::Test {
protected:
    PianoFixture() { PianoMedia::setFolder(PIANO_MEDIA_DIR); }

    // The middle of an object's lower part (where a white key is not under a black one).
    static platform::Point lowerMiddle(const platform::DisplayObject& object) {
        return object.localToGlobal({object.width() / 2, object.height() - 20});
    }
    void press(platform::Point p) { stage_.input().pointerDown(p.x, p.y); }
    void release(platform::Point p) { stage_.input().pointerUp(p.x, p.y); }
    void click(platform::Point p) {
        press(p);
        release(p);
    }

    platform::testing::HeadlessStage stage_;
};

// Collects one kind of notification of an object.
struct Heard {
    std::vector<platform::Value> data;
    void listenTo(platform::NotificationSource& source, const char* type) {
        source.addEventListener(type, [this](platform::Event& event) {
            if (const auto* piano = dynamic_cast<const MyEvent*>(&event)) data.push_back(piano->data);
        });
    }
    std::vector<UserData> records() const {
        std::vector<UserData> out;
        for (const auto& value : data) out.push_back(UserData::fromValue(value));
        return out;
    }
};

}  // namespace plugins::piano::testing
