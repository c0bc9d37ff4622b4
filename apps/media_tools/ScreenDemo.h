#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "LayoutHost.h"
#include "platform/core/Log.h"
#include "toolkit/utils/Direction.h"

namespace media_tools {

// What a demo program does with its screen once the layout is built: start feeding it,
// and say when what it waits for (pictures over HTTP) has arrived.
class ScreenDemo {
public:
    virtual ~ScreenDemo() = default;
    virtual void start() = 0;
    virtual bool ready() const = 0;
};

// The component the layout built under a field's name, or null (logged) when the layout
// has none of that type.
template <class T>
std::shared_ptr<T> layoutField(const hx_layout::LayoutHost& host, const std::string& name, const std::string& program) {
    auto component = host.get(name).as<T>();
    if (!component) platform::trace("[" + program + "] the layout has no " + name);
    return component;
}

// A character turning round: the eight directions in order.
inline constexpr std::array<std::int32_t, 8> kTurningOrder = {
    halvern::utils::Direction::DOWN,     halvern::utils::Direction::LEFT_DOWN,
    halvern::utils::Direction::LEFT,     halvern::utils::Direction::LEFT_UP,
    halvern::utils::Direction::UP,       halvern::utils::Direction::RIGHT_UP,
    halvern::utils::Direction::RIGHT,    halvern::utils::Direction::RIGHT_DOWN};

}  // namespace media_tools
