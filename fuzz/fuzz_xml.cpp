// XmlDocument::parse on any bytes: an Error or a tree; a tree written out reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/io/XmlDocument.h"

namespace {

// Touches every element and attribute the way the layout and configuration readers do.
std::size_t walk(const platform::XmlElement& element, int depth) {
    std::size_t seen = 1;
    for (const auto& [name, value] : element.attributes()) {
        (void)element.numberAttribute(name);
        (void)element.int32Attribute(name);
        (void)element.uint32Attribute(name);
    }
    (void)element.text();
    if (depth < 200) {
        for (const auto& child : element.children()) seen += walk(child, depth + 1);
    }
    return seen;
}

// A carriage return in text is written as it is, and reading applies XML's line-end rule
// (CR LF and lone CR become LF); compare the texts as a reader sees them.
std::string asRead(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    platform::XmlDocument document;
    try {
        document = platform::XmlDocument::parse(fuzzing::textOf(data, size));
    } catch (const platform::Error&) {
        return 0;
    }
    const platform::XmlElement root = document.root();
    if (root.isNull()) return 0;
    walk(root, 0);

    const platform::XmlDocument copy = document.copy();
    const std::string written = document.toXml(false);
    fuzzing::require(copy.toXml(false) == written, "a copy writes the same text as its original");
    // Written text reads back, and from the second writing on it is stable (the first may
    // still drop an empty text node, as `<r>&#0;</r>` has).
    try {
        const std::string second = platform::XmlDocument::parse(written).toXml(false);
        const std::string third = platform::XmlDocument::parse(second).toXml(false);
        if (asRead(third) != asRead(second))
            fuzzing::fail("written XML reads back to another text:\n" + second + "\n---- read back as:\n" + third);
    } catch (const platform::Error& e) {
        fuzzing::fail(std::string("written XML does not read back: ") + e.what());
    }
    return 0;
}
