#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plugins::piano {

// Cuts what the key link sends into its messages, one a line. A read may end inside a
// line; that part is kept until the rest arrives. A line longer than kMaxLine bytes is
// no message: it is dropped up to its line break, so that a sender without line breaks
// cannot make the piano hold more than that.
class KeyLinkLines {
public:
    static constexpr std::size_t kMaxLine = 256;

    // The whole lines completed by these bytes, in order; empty lines are left out.
    std::vector<std::string> take(std::string_view received);
    // What waits for its line break.
    const std::string& partial() const { return partial_; }

private:
    std::string partial_;
    bool overlong_ = false;  // dropping the rest of a line that grew too long
};

}  // namespace plugins::piano
