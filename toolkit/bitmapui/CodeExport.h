#pragma once

#include <string>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

// The pieces of a host container's source text that the layout editor assembles, for its
// two code targets: the toolkit package com.halvern.bitmapui, and a namespace halvern.
class CodeExport {
public:
    // importcode, name, listener.
    static platform::ValueMap as3(const std::string& className, const std::string& name,
                                  const std::string& listenerCode);
    // importcode (""), name, listener, checkcode.
    static platform::ValueMap typeScript(const std::string& className, const std::string& name,
                                         const std::string& listenerCode);
    // A name that is not empty and does not begin with "instance" (the platform's
    // automatic names) declares a member.
    static bool isNamed(const std::string& name);

private:
    static std::string defaultSettings(const std::string& className, const std::string& member);
};

}  // namespace halvern::bitmapui
