#include "platform/io/XmlDocument.h"

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Error.h"

namespace platform {
namespace {

// pugixml's defaults already leave out white-space-only text, comments, processing
// instructions, the declaration and the document type; spelled out so that it stays so.
// As a fragment, pugixml keeps what stands beside the root instead of skipping it, so that
// wellFormednessFault can refuse it.
constexpr unsigned parseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol | pugi::parse_fragment;

std::string positionOf(std::string_view text, std::ptrdiff_t offset) {
    const auto end = text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    const auto line = std::count(text.begin(), end, '\n') + 1;
    const auto lastBreak = std::find(std::make_reverse_iterator(end), text.rend(), '\n');
    const auto column = std::distance(lastBreak.base(), end) + 1;
    return "offset " + std::to_string(offset) + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

// The names are gathered once (pugixml's accessors are calls into the library). Few are
// compared pairwise, which beats hashing them; many are hashed, so that a hostile element
// with thousands of attributes costs linear time, not quadratic.
bool hasRepeatedAttribute(const pugi::xml_node& node, std::vector<std::string_view>& names) {
    constexpr std::size_t pairwiseLimit = 16;
    names.clear();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) names.emplace_back(a.name());
    if (names.size() <= pairwiseLimit) {
        for (auto a = names.begin(); a != names.end(); ++a)
            if (std::find(a + 1, names.end(), *a) != names.end()) return true;
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (const std::string_view name : names)
        if (!seen.insert(name).second) return true;
    return false;
}

struct Fault {
    const char* what = nullptr;
    std::ptrdiff_t offset = 0;
};

// pugixml is lenient where XML is not: text or a second element beside the root, no root
// at all, repeated attribute names. Such documents are refused like any other malformed one.
Fault wellFormednessFault(const pugi::xml_document& document, std::size_t textSize) {
    int elements = 0;
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return {"text outside the root element", node.offset_debug()};
        if (node.type() == pugi::node_element && ++elements > 1) return {"more than one root element", node.offset_debug()};
    }
    if (elements == 0) return {"no root element", static_cast<std::ptrdiff_t>(textSize)};
    std::vector<std::string_view> names;
    for (pugi::xml_node node = document.document_element(); node;) {
        if (hasRepeatedAttribute(node, names)) return {"attribute given twice", node.offset_debug()};
        // Depth first, without recursion: a hostile document may nest very deep.
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    return {};
}

}  // namespace

XmlDocument::XmlDocument() : document_(std::make_shared<pugi::xml_document>()) {}

XmlDocument::XmlDocument(std::shared_ptr<pugi::xml_document> document) : document_(std::move(document)) {}

XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::withRoot(std::string_view rootName) {
    XmlDocument document;
    document.document_->append_child(std::string(rootName).c_str());
    return document;
}

XmlDocument XmlDocument::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

XmlDocument XmlDocument::parse(std::string_view text) {
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(text.data(), text.size(), parseOptions, pugi::encoding_utf8);
    if (!result) throw Error(std::string("XML parse error at ") + positionOf(text, result.offset) + ": " + result.description());
    if (const Fault fault = wellFormednessFault(*document, text.size()); fault.what)
        throw Error(std::string("XML parse error at ") + positionOf(text, std::max<std::ptrdiff_t>(fault.offset, 0)) + ": " + fault.what);
    return XmlDocument(std::move(document));
}

XmlDocument XmlDocument::copy() const {
    auto document = std::make_shared<pugi::xml_document>();
    if (document_) document->reset(*document_);
    return XmlDocument(std::move(document));
}

XmlElement XmlDocument::root() const {
    if (!document_) return {};
    return XmlElement(document_, document_->document_element().internal_object());
}

std::string XmlDocument::toXml(bool indented) const {
    if (!document_) return "";
    std::ostringstream out;
    const unsigned flags = (indented ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
    document_->save(out, "\t", flags, pugi::encoding_utf8);
    return out.str();
}

}  // namespace platform
