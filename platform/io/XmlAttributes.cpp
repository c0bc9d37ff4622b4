#include "platform/io/XmlAttributes.h"

#include <pugixml.hpp>

namespace platform {

XmlAttributes::XmlAttributes(const XmlElement& element) : element_(element) {
    entries_.reserve(16);  // more than most elements have
    for (pugi::xml_attribute a = pugi::xml_node(element.node_).first_attribute(); a; a = a.next_attribute())
        entries_.emplace_back(a.name(), a.value());
}

const std::pair<std::string_view, std::string_view>* XmlAttributes::find(std::string_view name) const {
    // The first of equal names, as a lookup in the document finds. Most names asked for
    // are absent: size and first letter settle most comparisons.
    for (const auto& entry : entries_)
        if (entry.first.size() == name.size() && (name.empty() || entry.first[0] == name[0]) && entry.first == name)
            return &entry;
    return nullptr;
}

std::string_view XmlAttributes::get(std::string_view name) const {
    const auto* entry = find(name);
    return entry ? entry->second : std::string_view();
}

bool XmlAttributes::has(std::string_view name) const { return find(name) != nullptr; }

}  // namespace platform
