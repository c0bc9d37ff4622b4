#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace platform {

// An element of an XmlDocument. A handle: copies refer to the same element, and every
// handle keeps its document alive, so an element can be handed on after the document
// object itself has gone. A default-constructed handle is the null element; reading from
// it gives "" and 0, and children of it are empty.
class XmlElement {
public:
    XmlElement() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return !isNull(); }

    std::string name() const;

    // Attributes: an absent attribute reads as "" or 0. Numbers accept decimal and "0x"
    // hexadecimal; the 32-bit forms wrap like a script's int() and uint() (NumberText).
    bool hasAttribute(std::string_view name) const;
    std::string attribute(std::string_view name) const;
    double numberAttribute(std::string_view name) const;
    std::int32_t int32Attribute(std::string_view name) const;
    std::uint32_t uint32Attribute(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;  // in document order
    void setAttribute(std::string_view name, std::string_view value) const;
    void removeAttribute(std::string_view name) const;

    // Child elements in document order (text nodes are not elements).
    std::vector<XmlElement> children() const;
    std::vector<XmlElement> children(std::string_view name) const;
    std::size_t childCount() const;
    // The first child element of that name, or the null element.
    XmlElement child(std::string_view name) const;
    XmlElement parent() const;  // null for the root element

    // The element's own text: its text and CDATA children joined, "" when it has none.
    std::string text() const;
    // Replaces the element's text children by one text node.
    void setText(std::string_view text) const;

    XmlElement appendChild(std::string_view name) const;
    // Appends a deep copy of `other`, which may belong to another document.
    XmlElement appendCopy(const XmlElement& other) const;
    void removeChild(const XmlElement& child) const;

    // The element and its descendants as XML text, indented by tabs unless raw.
    std::string toXml(bool indented = true) const;

    // Same element of the same document.
    bool operator==(const XmlElement& other) const { return node_ == other.node_; }

private:
    friend class XmlDocument;
    friend class XmlAttributes;
    XmlElement(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node);
    XmlElement wrap(pugi::xml_node_struct* node) const;

    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_node_struct* node_ = nullptr;
};

}  // namespace platform
