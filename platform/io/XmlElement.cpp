/*
 * Reads and edits a pugixml tree through light handles, each pairing a raw node pointer with
 * shared ownership of the document. Every access turns the pointer back into a pugi::xml_node,
 * whose operations on a null node do nothing and return empty results; the null element gets its
 * behaviour from that. Elements found or created go through wrap, which passes the ownership on.
 * Edits change the shared tree itself, so other handles to the same element see them.
 */
#include "platform/io/XmlElement.h"

#include <pugixml.hpp>
#include <sstream>

#include "platform/io/NumberText.h"

namespace platform {
namespace {

pugi::xml_node nodeOf(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

bool isText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Layout readers ask for every attribute a class knows: names are looked up without
// copying them to the heap.
pugi::xml_attribute findAttribute(pugi::xml_node_struct* node, std::string_view name) {
    // pugixml wants a NUL-terminated name, which a string_view need not be. A name of 63
    // characters still fits with its terminator at index 63; one of 64 takes the heap copy.
    char terminated[64];
    if (name.size() >= sizeof terminated) return nodeOf(node).attribute(std::string(name).c_str());
    name.copy(terminated, name.size());
    terminated[name.size()] = '\0';
    return nodeOf(node).attribute(terminated);
}

}  // namespace

XmlElement::XmlElement(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node)
    : document_(std::move(document)), node_(node) {}

XmlElement XmlElement::wrap(pugi::xml_node_struct* node) const {
    // The null handle holds no document, so a failed lookup does not keep the tree alive.
    if (!node) return {};
    return XmlElement(document_, node);
}

std::string XmlElement::name() const {
    return nodeOf(node_).name();
}

bool XmlElement::hasAttribute(std::string_view name) const { return !findAttribute(node_, name).empty(); }

std::string XmlElement::attribute(std::string_view name) const { return findAttribute(node_, name).value(); }

double XmlElement::numberAttribute(std::string_view name) const {
    return NumberText::toNumber(attribute(name));
}

std::int32_t XmlElement::int32Attribute(std::string_view name) const {
    // Going through double lets the value wrap: "4294967295" becomes -1 here, and "-1" becomes
    // 4294967295 in uint32Attribute. Text that is no number is NaN and gives 0.
    return NumberText::toInt32(numberAttribute(name));
}

std::uint32_t XmlElement::uint32Attribute(std::string_view name) const {
    return NumberText::toUint32(numberAttribute(name));
}

std::vector<std::pair<std::string, std::string>> XmlElement::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const pugi::xml_attribute& a : nodeOf(node_).attributes()) out.emplace_back(a.name(), a.value());
    return out;
}

void XmlElement::setAttribute(std::string_view name, std::string_view value) const {
    pugi::xml_node node = nodeOf(node_);
    if (!node) return;
    const std::string key(name);
    pugi::xml_attribute a = node.attribute(key.c_str());
    // Appends only when the name is absent: an existing attribute keeps its place, and no name is
    // added twice, which XmlDocument::parse would refuse on reading back.
    if (!a) a = node.append_attribute(key.c_str());
    a.set_value(std::string(value).c_str());
}

void XmlElement::removeAttribute(std::string_view name) const {
    nodeOf(node_).remove_attribute(std::string(name).c_str());
}

std::vector<XmlElement> XmlElement::children() const {
    std::vector<XmlElement> out;
    for (pugi::xml_node c = nodeOf(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(wrap(c.internal_object()));
    return out;
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
    std::vector<XmlElement> out;
    const std::string key(name);
    for (pugi::xml_node c = nodeOf(node_).child(key.c_str()); c; c = c.next_sibling(key.c_str()))
        out.push_back(wrap(c.internal_object()));
    return out;
}

std::size_t XmlElement::childCount() const {
    std::size_t count = 0;
    for (pugi::xml_node c = nodeOf(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++count;
    return count;
}

XmlElement XmlElement::child(std::string_view name) const {
    return wrap(nodeOf(node_).child(std::string(name).c_str()).internal_object());
}

XmlElement XmlElement::parent() const {
    const pugi::xml_node up = nodeOf(node_).parent();
    // The parent of the root element is pugixml's document node, which is not an element, so the
    // walk upward ends in the null element.
    return up.type() == pugi::node_element ? wrap(up.internal_object()) : XmlElement();
}

std::string XmlElement::text() const {
    // Only direct children count: <a>x<b>y</b>z</a> gives "xz".
    std::string out;
    for (pugi::xml_node c = nodeOf(node_).first_child(); c; c = c.next_sibling())
        if (isText(c)) out += c.value();
    return out;
}

void XmlElement::setText(std::string_view text) const {
    pugi::xml_node node = nodeOf(node_);
    if (!node) return;
    for (pugi::xml_node c = node.first_child(); c;) {
        // Taken before the removal, since a removed node no longer leads to its sibling.
        const pugi::xml_node next = c.next_sibling();
        if (isText(c)) node.remove_child(c);
        c = next;
    }
    // The new text goes before the child elements, wherever the old text stood: setting "q" on
    // <a>x<b/>z</a> gives <a>q<b/></a>. Empty text leaves no text node at all.
    if (!text.empty()) node.prepend_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

XmlElement XmlElement::appendChild(std::string_view name) const {
    return wrap(nodeOf(node_).append_child(std::string(name).c_str()).internal_object());
}

XmlElement XmlElement::appendCopy(const XmlElement& other) const {
    if (other.isNull()) return {};
    // The copy lives in this element's document, so its handle shares this document and not that
    // of other.
    return wrap(nodeOf(node_).append_copy(nodeOf(other.node_)).internal_object());
}

void XmlElement::removeChild(const XmlElement& child) const {
    if (child.isNull()) return;
    // pugixml removes the node only when it is a direct child of this element; otherwise the tree
    // stays as it is.
    nodeOf(node_).remove_child(nodeOf(child.node_));
}

std::string XmlElement::toXml(bool indented) const {
    if (isNull()) return "";
    std::ostringstream out;
    nodeOf(node_).print(out, "\t", indented ? pugi::format_indent : pugi::format_raw);
    return out.str();
}

}  // namespace platform
