#pragma once

#include <string>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

// The pieces of a host container's source text that the layout editor assembles, for its
// two code targets: the toolkit package com.halvern.bitmapui, and a namespace halvern.
class CodeExport {
public:
    // For a host class in the toolkit's package: importcode, name, listener.
    static platform::ValueMap packageCode(const std::string& className, const std::string& name,
                                          const std::string& listenerCode);
    // For a host class using the namespace: importcode (""), name, listener, and checkcode,
    // which creates a missing named member with default settings.
    static platform::ValueMap namespaceCode(const std::string& className, const std::string& name,
                                            const std::string& listenerCode);
    // A name that is not empty and does not begin with "instance" (the platform's
    // automatic names) declares a member.
    static bool isNamed(const std::string& name);

private:
    static std::string defaultSettings(const std::string& className, const std::string& member);
};

}  // namespace halvern::bitmapui
