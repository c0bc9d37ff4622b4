/*
 * Turns a display tree into JSON text, as a string or a file. describe() builds one node per
 * object and calls itself for a container's children, keeping their order, and number() evens out
 * the values. Keys stay in the order they are inserted, so equal trees give equal text.
 */
#include "platform/display/TreeDump.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/display/DisplayContainer.h"

namespace platform {
namespace {

// Whole numbers as integers and the rest without the last digits' floating noise, so
// that dumps of equal trees compare equal as text.
nlohmann::ordered_json number(double v) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(v)) return nullptr;
    double rounded = std::round(v * 1e6) / 1e6;
    // 0.30000000000000004 is written as 0.3 and 2.0000000001 as 2. Below 9e15 a whole double
    // converts to long long exactly; larger ones stay floating point.
    if (rounded == std::floor(rounded) && std::abs(rounded) < 9e15) return static_cast<long long>(rounded);
    return rounded;
}

nlohmann::ordered_json describe(const DisplayObject& object) {
    nlohmann::ordered_json node;
    node["class"] = object.className();
    node["name"] = object.name();
    node["x"] = number(object.x());
    node["y"] = number(object.y());
    node["scaleX"] = number(object.scaleX());
    node["scaleY"] = number(object.scaleY());
    node["alpha"] = number(object.alpha());
    node["visible"] = object.visible();
    if (const ColorTransform& c = object.colorTransform(); !c.isIdentity()) {
        node["colorTransform"] = {{"redMultiplier", number(c.redMultiplier)},   {"greenMultiplier", number(c.greenMultiplier)},
                                  {"blueMultiplier", number(c.blueMultiplier)}, {"alphaMultiplier", number(c.alphaMultiplier)},
                                  {"redOffset", number(c.redOffset)},           {"greenOffset", number(c.greenOffset)},
                                  {"blueOffset", number(c.blueOffset)},         {"alphaOffset", number(c.alphaOffset)}};
    }
    node["width"] = number(object.width());
    node["height"] = number(object.height());
    if (auto text = object.dumpText()) node["text"] = *text;
    // A container without children still gets an empty array, which tells it from an object that
    // cannot have any.
    if (const auto* container = dynamic_cast<const DisplayContainer*>(&object)) {
        nlohmann::ordered_json children = nlohmann::ordered_json::array();
        for (const auto& child : container->children()) children.push_back(describe(*child));
        node["children"] = std::move(children);
    }
    return node;
}

}  // namespace

std::string dumpTree(const DisplayObject& root, int indent) {
    // Replacement of invalid UTF-8 keeps a dump of untrusted text from throwing.
    return describe(root).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void writeTreeDump(const DisplayObject& root, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("cannot write the tree dump to " + path);
    out << dumpTree(root) << '\n';
    // Closing flushes what is still buffered, so a write that fails only then, as on a full disk,
    // is caught by the check after it.
    out.close();
    if (!out) throw Error("cannot write the tree dump to " + path);
}

}  // namespace platform
