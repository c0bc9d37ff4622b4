// Language files ("ID:text" lines) on any text: every entry is looked up and filled.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/manager/LanguageManager.h"

using halvern::analyzer::LanguageAnalyzer;
using halvern::manager::LanguageManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    LanguageAnalyzer analyzer;
    analyzer.analyze(platform::Value(std::string(fuzzing::textOf(data, size))));
    LanguageManager::setup(analyzer);
    const platform::ValueList args{platform::Value("one"), platform::Value(2.0), platform::Value()};
    for (const auto& [id, text] : *analyzer.languages()) {
        (void)LanguageManager::getTranslation(id);
        (void)LanguageManager::getTranslation(id, args);
    }
    // The shared table outlives nothing it should not: the manager forgets it per input.
    LanguageManager::clear();
    return 0;
}
