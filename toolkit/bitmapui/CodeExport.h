#pragma once

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

// The pieces of a host container's source text that the layout editor assembles, for its
// two code targets: C++, where the toolkit's classes are halvern::bitmapui::X in
// "toolkit/bitmapui/X.h", and TypeScript, where they are halvern.X. A component contributes
// a member declaration under its name and a stub of its pointer handler; handler is the
// handler's name, "" for none.
class CodeExport {
public:
    // C++: importcode (the #include of the component's header), name, listener.
    static platform::ValueMap packageCode(const std::string& className, const std::string& name,
                                          const std::string& handler);
    // TypeScript: importcode (""), name, listener, and checkcode, which creates a missing
    // named member with the class's default settings.
    static platform::ValueMap namespaceCode(const std::string& className, const std::string& name,
                                            const std::string& handler);
    // A name that is not empty and does not begin with "instance" (the platform's
    // automatic names) declares a member.
    static bool isNamed(const std::string& name);

private:
    // Names come from layout files: only those the target language takes as identifiers
    // are written into program text.
    static bool isIdentifier(std::string_view text, bool dollarAllowed);
    static std::string defaultSettings(const std::string& className, const std::string& member);
};

}  // namespace halvern::bitmapui
