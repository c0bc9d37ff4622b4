#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/Sprite.h"

namespace platform {
class TextField;
}

namespace demo_client {

// A rounded button with a centred label that runs its action when clicked.
class DemoButton : public platform::Sprite {
public:
    DemoButton(const std::string& label, std::uint32_t colour, std::function<void()> action);

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    std::shared_ptr<platform::TextField> label_;
};

}  // namespace demo_client
