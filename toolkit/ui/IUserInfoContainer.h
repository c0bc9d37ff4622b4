#pragma once

#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace halvern::ui {

class IUserInfoDisplayer;

// The source of bound properties, supplied by the host application.
class IUserInfoContainer {
public:
    virtual ~IUserInfoContainer() = default;

    virtual void addDisplayer(const std::shared_ptr<IUserInfoDisplayer>& displayer) = 0;
    virtual void removeDisplayer(const std::shared_ptr<IUserInfoDisplayer>& displayer) = 0;
    virtual platform::Value getPro(const std::string& name) = 0;
};

}  // namespace halvern::ui
