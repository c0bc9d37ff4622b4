#include "toolkit/bitmapui/ComponentSchema.h"

#include "platform/core/Error.h"
#include "platform/io/XmlElement.h"

namespace halvern::bitmapui {

using platform::Value;

ComponentSchema::ComponentSchema(std::string className, const ComponentSchema* base,
                                 const platform::MemberTable* baseMembers)
    : members_(className, base ? &base->members() : baseMembers),
      editorMembers_(className, base ? &base->editorMembers() : nullptr),
      className_(std::move(className)),
      base_(base) {}

std::shared_ptr<HxComponent> ComponentSchema::create(const LayoutContext& context) const {
    return factory_ ? factory_(context) : nullptr;
}

void ComponentSchema::read(HxComponent& component, const LayoutContext& context) const {
    for (const auto& step : steps_) step(component, context);
}

const ComponentSchema::Attribute* ComponentSchema::attribute(std::string_view name) const {
    for (const auto& a : attributes_)
        if (a.name == name) return &a;
    return nullptr;
}

std::string ComponentSchema::xmlAttributes(const HxComponent& component) const {
    std::string out;
    for (const std::size_t i : xmlOrder_) {
        const Attribute& a = attributes_[i];
        out += AttributeText::quoted(a.name, AttributeText::format(a.get(component), a.kind));
        out += ' ';
    }
    return out;
}

void ComponentSchema::jsonAttributes(const HxComponent& component, platform::ValueMap& record) const {
    for (const std::size_t i : jsonOrder_) {
        const Attribute& a = attributes_[i];
        record[a.name] = AttributeText::record(a.get(component), a.kind);
    }
}

void ComponentSchema::addAttribute(Attribute attribute, bool asStep) {
    if (asStep) {
        const std::string name = attribute.name;
        const AttributeKind kind = attribute.kind;
        const Setter set = attribute.set;
        addStep([name, kind, set](HxComponent& c, const LayoutContext& context) {
            if (set) set(c, AttributeText::read(context.element, name, kind));
        });
    }
    attributes_.push_back(std::move(attribute));
    if (!customXmlOrder_) xmlOrder_.push_back(attributes_.size() - 1);
    if (!customJsonOrder_) jsonOrder_.push_back(attributes_.size() - 1);
}

const platform::MemberTable::Member& ComponentSchema::memberOrThrow(std::string_view name) const {
    if (const auto* m = members_.find(name)) return *m;
    if (const auto* m = editorMembers_.find(name)) return *m;
    throw platform::Error("[" + className_ + "] the attribute refers to an undeclared member " + std::string(name));
}

std::vector<std::size_t> ComponentSchema::indicesOf(const std::vector<Attribute>& attributes,
                                                    const std::vector<std::string>& names) {
    std::vector<std::size_t> indices;
    for (const auto& name : names) {
        std::size_t i = 0;
        while (i < attributes.size() && attributes[i].name != name) ++i;
        if (i == attributes.size()) throw platform::Error("exported attribute " + name + " is not declared");
        indices.push_back(i);
    }
    return indices;
}

}  // namespace halvern::bitmapui
