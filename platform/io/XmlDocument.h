#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/XmlElement.h"

namespace platform {

// A parsed XML document. White-space-only text, comments, processing instructions, the
// declaration and the document type are dropped when reading, so the tree holds elements,
// attributes and meaningful text only; writing it back gives no declaration either.
// No external entities are ever read.
class XmlDocument {
public:
    // An empty document (no root element).
    XmlDocument();
    // A document holding only a root element of that name.
    static XmlDocument withRoot(std::string_view rootName);
    // Throws Error naming the byte offset, line and column of the fault.
    static XmlDocument parse(std::string_view text);
    // The document in a file; throws Error when it cannot be read or parsed.
    static XmlDocument load(const std::filesystem::path& file);

    XmlDocument(XmlDocument&&) noexcept = default;
    XmlDocument& operator=(XmlDocument&&) noexcept = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument();

    // A deep copy that shares nothing with this document.
    XmlDocument copy() const;

    XmlElement root() const;  // the null element for an empty document

    // UTF-8 text, indented by tabs unless raw.
    std::string toXml(bool indented = true) const;

private:
    explicit XmlDocument(std::shared_ptr<pugi::xml_document> document);

    std::shared_ptr<pugi::xml_document> document_;
};

}  // namespace platform
