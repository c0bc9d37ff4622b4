#pragma once

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace halvern::analyzer {
class LanguageAnalyzer;
}

namespace halvern::manager {

// Answers translation lookups from the table of a LanguageAnalyzer.
class LanguageManager {
public:
    // Uses the analyzer's table (shared, not copied) from now on.
    static void setup(const analyzer::LanguageAnalyzer& analyzer);
    // Forgets the table: lookups give "" again.
    static void clear();

    // The text for the ID with {n} placeholders filled from args (each printed as text);
    // an index beyond args becomes "{}". Without args the text comes back unchanged.
    // "" when there is no table, no such ID, or an empty text.
    static std::string getTranslation(std::string_view translationId,
                                      const platform::ValueList& args = {});
};

}  // namespace halvern::manager
