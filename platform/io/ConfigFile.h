#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/io/Directory.h"
#include "platform/io/XmlDocument.h"

namespace platform {

// The configuration file main.conf (or its backup mainlocal.conf): an XML document whose
// root's child elements hold the settings as text. Remembers where it was read from, so
// that a rewrite replaces the same file.
class ConfigFile {
public:
    // Nothing when the file is missing or is not XML (the reason is logged).
    static std::optional<ConfigFile> read(const Directory& folder, std::string relativePath);
    // The same from text already read; a save() writes to folder/relativePath.
    static std::optional<ConfigFile> fromText(const Directory& folder, std::string relativePath,
                                              std::string_view text);

    bool has(std::string_view setting) const;
    // The setting's text without the white space around it; "" when absent.
    std::string text(std::string_view setting) const;
    // A setting read as a whole number; 0 when absent, not one, or dotted ("1.7.3").
    std::int32_t number(std::string_view setting) const;
    // Sets the setting's text, adding the element when missing.
    void setText(std::string_view setting, std::string_view value);

    // The whole document as save() writes it.
    std::string toText() const;
    // Writes the whole document back atomically; false (logged) when that fails.
    bool save() const;

    const std::string& relativePath() const { return relativePath_; }

private:
    ConfigFile(Directory folder, std::string relativePath, XmlDocument document);

    Directory folder_;
    std::string relativePath_;
    XmlDocument document_;
};

}  // namespace platform
