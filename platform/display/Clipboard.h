#pragma once

#include <memory>
#include <string>

namespace platform {

// The system clipboard's text, used by text fields for copy, cut and paste. A window back
// end installs its own; until then (tests, headless runs) a process-wide clipboard kept in
// memory serves.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;

    // The installed clipboard, else the in-memory one.
    static Clipboard& current();
    // Installs a clipboard; null goes back to the in-memory one. Returns the one installed
    // before (null for the in-memory one).
    static std::shared_ptr<Clipboard> install(std::shared_ptr<Clipboard> clipboard);
};

}  // namespace platform
