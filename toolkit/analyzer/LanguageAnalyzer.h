#pragma once

#include <map>
#include <memory>
#include <string>

#include "toolkit/loader/DataAnalyzer.h"

namespace halvern::analyzer {

// Parses a language file ("ID:text" lines, "#" comments, "##" trailing comments) into a
// table of translations. Parsing never fails.
class LanguageAnalyzer : public loader::DataAnalyzer {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    explicit LanguageAnalyzer(CompleteCall onCompleteCall = {});

    // data is taken as text; entries are added to (or replace those in) the table.
    void analyze(const platform::Value& data) override;

    // Shared with LanguageManager once set up there, so later entries are seen too.
    const std::shared_ptr<Table>& languages() const { return languages_; }

private:
    void readLine(std::string line);

    std::shared_ptr<Table> languages_ = std::make_shared<Table>();
};

}  // namespace halvern::analyzer
