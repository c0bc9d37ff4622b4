#pragma once

#include "platform/core/Object.h"

namespace platform {

// An Object that keeps any name it is given: a plain record of named values.
class DynamicObject : public Object {
protected:
    bool dynamic() const override { return true; }
};

}  // namespace platform
