#include "VemoOptions.h"

#include "platform/io/StandardFolders.h"

namespace vemo {

VemoOptions::VemoOptions() : options_("vemo") {
    options_.addValueOption("--app-dir", "DIR", "the application directory (default: the installed one)");
    options_.addValueOption("--docs-dir", "DIR", "the documents directory (default: the user's data folder vemo/)");
    options_.addChoiceOption("--permission", {"granted", "denied", "none"},
                             "what the desktop device services answer a permission check");
    options_.addChoiceOption("--role", {"teacher", "student"}, "this device's role in the classroom (default: main.conf)");
    options_.addValueOption("--classroom", "NAME", "the classroom this device joins (default: main.conf)");
    options_.addValueOption("--script", "FILE", "play a timed input script on the client, timed from its start");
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

std::optional<std::string> VemoOptions::role() const { return options_.value("--role"); }

std::optional<std::string> VemoOptions::classroom() const { return options_.value("--classroom"); }

}  // namespace vemo
