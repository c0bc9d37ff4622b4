#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which characters a user may enter into a text field, in the familiar notation:
// characters and ranges ("A-Z0-9") are accepted; "^" switches to refusing the ones that
// follow (a pattern that starts with it accepts everything else); "\" takes the next
// character literally ("\-", "\^", "\\"). The last entry a character matches decides. A
// letter refused in its case is accepted in the other one when that is allowed. An empty
// pattern accepts everything.
class TextRestrict {
public:
    explicit TextRestrict(std::string_view pattern = {});

    const std::string& pattern() const { return pattern_; }
    bool acceptsAll() const { return pattern_.empty(); }

    // The character as it is entered, or nullopt when it is refused.
    std::optional<char32_t> admit(char32_t c) const;
    // The UTF-8 text with refused characters dropped (and case fixed); line breaks stay.
    std::string filter(std::string_view utf8) const;

private:
    struct Entry {
        char32_t first, last;
        bool accept;
    };
    bool accepts(char32_t c) const;

    std::string pattern_;
    std::vector<Entry> entries_;
    bool acceptUnlisted_ = false;
};

}  // namespace platform
