/*
 * Keeps one process-wide translation table and fills placeholders in the texts found there; until
 * setup() is called, every lookup gives "".
 */
#include "toolkit/manager/LanguageManager.h"

#include <memory>

#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/util/StringUtil.h"

namespace halvern::manager {

namespace {

std::shared_ptr<const analyzer::LanguageAnalyzer::Table>& table() {
    static std::shared_ptr<const analyzer::LanguageAnalyzer::Table> inUse;
    return inUse;
}

}  // namespace

// The table is held by shared ownership, so it stays usable after the analyzer is gone. A later
// call replaces it for all lookups.
void LanguageManager::setup(const analyzer::LanguageAnalyzer& analyzer) { table() = analyzer.languages(); }

void LanguageManager::clear() { table().reset(); }

std::string LanguageManager::getTranslation(std::string_view translationId, const platform::ValueList& args) {
    const auto& languages = table();
    if (!languages) return "";
    auto found = languages->find(translationId);
    if (found == languages->end()) return "";
    return util::StringUtil::replaceValueByIndex(found->second, args);
}

}  // namespace halvern::manager
