/*
 * Declares the application's own options on top of the common ones and turns their text into
 * folders, settings and a window position. The constructor registers the options, so parsing can
 * accept them; the getters then look their values up in the parsed options at each call and keep
 * no copy. The folder getters fall back to the standard folders, while the others report an absent
 * option, so that the caller can leave the existing setting alone.
 */
#include "VemoOptions.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

#include "platform/core/Error.h"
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
    options_.addValueOption("--window-column", "I/N",
                            "show the window in column I of N equal columns of the screen (devices side by side)");
}

void VemoOptions::parseOrExit(int argc, const char* const* argv) {
    options_.parseOrExit(argc, argv);
    try {
        // Called only for the exception it may raise; the result is dropped. This way a bad column
        // is reported with the usage before any window exists.
        windowColumn();
    } catch (const platform::Error& e) {
        std::cerr << "vemo: " << e.what() << "\n" << options_.usage();
        std::exit(2);
    }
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

std::optional<VemoOptions::WindowColumn> VemoOptions::windowColumn() const {
    const auto given = options_.value("--window-column");
    if (!given) return std::nullopt;
    int column = 0, columns = 0;
    const char* const end = given->data() + given->size();
    const auto first = std::from_chars(given->data(), end, column);
    // The test against end must come before the dereference: for "3" the number uses up the text
    // and there is no character left to look at.
    bool parsed = first.ec == std::errc() && first.ptr != end && *first.ptr == '/';
    if (parsed) {
        const auto second = std::from_chars(first.ptr + 1, end, columns);
        // The second number has to reach the end, which refuses "1/2x"; "1/" fails earlier, as
        // from_chars finds no digits.
        parsed = second.ec == std::errc() && second.ptr == end;
    }
    // Numbers that parse can still be out of range, such as 0/2, 3/2 or 1/17.
    if (!parsed || columns < 1 || columns > 16 || column < 1 || column > columns)
        throw platform::Error("--window-column takes I/N with 1 <= I <= N <= 16, such as 1/2, not \"" + *given + "\"");
    // Users count columns from 1, the window request from 0: 2/2 becomes column 1 of 2.
    return WindowColumn{column - 1, columns};
}

}  // namespace vemo
