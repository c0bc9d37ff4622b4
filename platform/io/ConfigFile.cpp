/*
 * Reads settings from an XML document, changes them in memory and writes the document back. read()
 * loads the text and passes it to fromText(), the one place that builds a ConfigFile, so a
 * document without a root element never becomes one. setText() changes only the document held
 * here; the file stays as it was until save(). Errors while reading, parsing or saving are logged
 * and turned into an empty result or false.
 */
#include "platform/io/ConfigFile.h"

#include "platform/io/NumberText.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"

namespace platform {

ConfigFile::ConfigFile(Directory folder, std::string relativePath, XmlDocument document)
    : folder_(std::move(folder)), relativePath_(std::move(relativePath)), document_(std::move(document)) {}

std::optional<ConfigFile> ConfigFile::read(const Directory& folder, std::string relativePath) {
    std::optional<std::string> text;
    try {
        // A refused name raises Error and ends in the catch below; a missing file gives an empty
        // optional and is logged separately.
        text = folder.readText(relativePath);
    } catch (const Error& e) {
        trace("[ConfigFile] " + relativePath + ": " + e.what());
        return std::nullopt;
    }
    if (!text) {
        trace("[ConfigFile] " + relativePath + " is missing in " + folder.nativePath());
        return std::nullopt;
    }
    return fromText(folder, std::move(relativePath), *text);
}

std::optional<ConfigFile> ConfigFile::fromText(const Directory& folder, std::string relativePath,
                                               std::string_view text) {
    try {
        auto document = XmlDocument::parse(text);
        // Thrown to the catch just below, so that a missing root is reported like malformed XML.
        // The other methods rely on the root being there.
        if (document.root().isNull()) throw Error("no root element");
        return ConfigFile(folder, std::move(relativePath), std::move(document));
    } catch (const Error& e) {
        trace("[ConfigFile] " + relativePath + " is not a configuration: " + e.what());
        return std::nullopt;
    }
}

bool ConfigFile::has(std::string_view setting) const { return !document_.root().child(setting).isNull(); }

// An element written on lines of its own ("<updateURL>\n  http://...\n</updateURL>") means
// the text between the white space.
std::string ConfigFile::text(std::string_view setting) const {
    const std::string text = document_.root().child(setting).text();
    constexpr const char* kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The dot is looked for before any conversion, so even "3.0" gives 0, not 3. As 0 also stands for
// an absent setting, has() is needed to tell the two apart.
std::int32_t ConfigFile::number(std::string_view setting) const {
    const std::string value = text(setting);
    // A dotted text is a version of the old form, not a number.
    if (value.find('.') != std::string::npos) return 0;
    return NumberText::toInt32(value);
}

void ConfigFile::setText(std::string_view setting, std::string_view value) {
    auto element = document_.root().child(setting);
    if (element.isNull()) element = document_.root().appendChild(setting);
    element.setText(value);
}

std::string ConfigFile::toText() const { return document_.toXml(); }

bool ConfigFile::save() const {
    try {
        folder_.writeText(relativePath_, toText());
        return true;
    } catch (const Error& e) {
        // The changes stay in the document after a failure, so save() can be called again.
        trace("[ConfigFile] could not rewrite " + relativePath_ + ": " + e.what());
        return false;
    }
}

}  // namespace platform
