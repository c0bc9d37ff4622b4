/*
 * Fills a frame record from either an XML element or a JSON-like value. Both paths assign all ten
 * fields, so nothing survives from an earlier fill.
 */
#include "toolkit/utils/UVData.h"

#include "platform/io/XmlElement.h"

namespace halvern::utils {

namespace {

// The presence check keeps a missing attribute (NaN) distinct from a written 0. NaN never equals
// itself, so test for it with std::isnan, not ==.
double floatAttribute(const platform::XmlElement& element, std::string_view name) {
    return element.hasAttribute(name) ? element.numberAttribute(name) : NAN;
}

// The same rule for records: a member that is present goes through toNumber, and only an absent
// one is NaN here by default.
double floatMember(const platform::Value& record, std::string_view name) {
    return record.has(name) ? record.get(name).toNumber() : NAN;
}

}  // namespace

void UVData::format(const platform::XmlElement& element) {
    offX = element.int32Attribute("offX");
    offY = element.int32Attribute("offY");
    width = element.uint32Attribute("width");
    height = element.uint32Attribute("height");
    u = floatAttribute(element, "u");
    v = floatAttribute(element, "v");
    w = floatAttribute(element, "w");
    h = floatAttribute(element, "h");
    x = floatAttribute(element, "x");
    y = floatAttribute(element, "y");
}

void UVData::formatJson(const platform::Value& record) {
    offX = record.get("offX").toInt();
    offY = record.get("offY").toInt();
    // Read as signed, then converted modulo 2^32: 64 stays 64, while -1 would become 4294967295.
    width = static_cast<std::uint32_t>(record.get("width").toInt());
    height = static_cast<std::uint32_t>(record.get("height").toInt());
    u = floatMember(record, "u");
    v = floatMember(record, "v");
    w = floatMember(record, "w");
    h = floatMember(record, "h");
    x = floatMember(record, "x");
    y = floatMember(record, "y");
}

}  // namespace halvern::utils
