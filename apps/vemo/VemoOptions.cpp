#include "VemoOptions.h"

#include "platform/io/StandardFolders.h"

namespace vemo {

VemoOptions::VemoOptions() : options_("vemo") {
    options_.addValueOption("--app-dir", "DIR", "the application directory (default: the installed one)");
    options_.addValueOption("--docs-dir", "DIR", "the documents directory (default: the user's data folder vemo/)");
    options_.addValueOption("--permission", "granted|denied|none",
                            "what the desktop device services answer a permission check");
}

std::filesystem::path VemoOptions::applicationDirectory() const {
    const auto given = options_.value("--app-dir");
    return given ? std::filesystem::path(*given) : platform::StandardFolders::defaultApplicationPath();
}

std::filesystem::path VemoOptions::documentsDirectory() const {
    const auto given = options_.value("--docs-dir");
    return given ? std::filesystem::path(*given) : platform::StandardFolders::defaultDocumentsPath();
}

std::string VemoOptions::permission() const { return options_.value("--permission").value_or(""); }

}  // namespace vemo
