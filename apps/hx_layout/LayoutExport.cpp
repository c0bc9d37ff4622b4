/*
 * Turns the direct children of a host container into text or a count. All three functions apply
 * the same cast to HxComponent, so a child of another type is passed over alike and the count
 * matches the records written. Components nested deeper are left to their parent's own export.
 */
#include "LayoutExport.h"

#include "platform/display/DisplayContainer.h"
#include "platform/io/Json.h"
#include "toolkit/bitmapui/AttributeText.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace hx_layout {

using halvern::bitmapui::HxComponent;

std::string LayoutExport::xml(const platform::DisplayContainer& host, const std::string& nameString) {
    std::string out = "<root " + halvern::bitmapui::AttributeText::quoted("nameString", nameString) + ">\n";
    for (const auto& child : host.children())
        if (const auto component = std::dynamic_pointer_cast<HxComponent>(child)) out += component->parseToXML();
    return out + "</root>\n";
}

std::string LayoutExport::json(const platform::DisplayContainer& host) {
    platform::ValueList records;
    for (const auto& child : host.children())
        if (const auto component = std::dynamic_pointer_cast<HxComponent>(child))
            records.emplace_back(component->parseToJson());
    // With no component in the host this still writes a JSON array, just an empty one.
    return platform::Json::write(platform::Value(std::move(records)), 2) + "\n";
}

int LayoutExport::componentCount(const platform::DisplayContainer& host) {
    int count = 0;
    for (const auto& child : host.children())
        if (std::dynamic_pointer_cast<HxComponent>(child)) ++count;
    return count;
}

}  // namespace hx_layout
