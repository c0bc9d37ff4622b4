/*
 * Hands out one process-wide clipboard: the installed one if the shared slot holds a pointer,
 * otherwise a string in memory that keeps its text while another is installed.
 */
#include "platform/display/Clipboard.h"

namespace platform {
namespace {

class MemoryClipboard : public Clipboard {
public:
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

MemoryClipboard& memoryClipboard() {
    static MemoryClipboard clipboard;
    return clipboard;
}

std::shared_ptr<Clipboard>& installed() {
    static std::shared_ptr<Clipboard> clipboard;
    return clipboard;
}

}  // namespace

Clipboard& Clipboard::current() {
    if (auto& c = installed()) return *c;
    return memoryClipboard();
}

std::shared_ptr<Clipboard> Clipboard::install(std::shared_ptr<Clipboard> clipboard) {
    // The caller gets the slot's share and can reinstall it later.
    std::shared_ptr<Clipboard> previous = std::move(installed());
    installed() = std::move(clipboard);
    return previous;
}

}  // namespace platform
