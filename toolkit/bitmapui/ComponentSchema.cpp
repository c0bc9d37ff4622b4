/*
 * Keeps what a component class declared about its layout element and drives reading and export
 * from it. read replays the steps on a component, while xml and json walk index lists into the one
 * attribute vector. Attributes may therefore be appended, but removing or reordering them would
 * make those indices point at the wrong ones. memberOrThrow and indicesOf reject unknown names
 * while a schema is being declared, before any component uses it.
 */
#include "toolkit/bitmapui/ComponentSchema.h"

#include "platform/core/Error.h"
#include "platform/io/XmlElement.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {

using platform::Value;

// The tables are declared ahead of className_ and so are initialised first; they copy the name,
// and only the last use moves it. The base is held by plain pointer and must outlive this schema.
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
    // A step sees only what earlier steps have stored, so an action that needs an attribute must
    // be declared after it.
    for (const auto& step : steps_) step(component, context);
}

const ComponentSchema::Attribute* ComponentSchema::attribute(std::string_view name) const {
    // The first match wins. The pointer leads into the vector, so adding another attribute can
    // invalidate it.
    for (const auto& a : attributes_)
        if (a.name == name) return &a;
    return nullptr;
}

std::string ComponentSchema::xmlAttributes(const HxComponent& component) const {
    std::string out;
    for (const std::size_t i : xmlOrder_) {
        const Attribute& a = attributes_[i];
        const std::string text = AttributeText::quoted(a.name, AttributeText::format(a.get(component), a.kind, a.form.layout));
        // Each attribute carries its own blank, so neighbours stay apart without a check for the
        // first or last one.
        out += spacing_ == Spacing::BlankAfter ? text + ' ' : ' ' + text;
    }
    return out;
}

std::string ComponentSchema::xml(const HxComponent& component) const {
    if (!hasElement()) return {};
    const std::string& name = elementName();
    std::string out = "<" + name;
    // Here publicXML follows the element name directly and has to bring the separating blank
    // itself; when it is left out, a single blank stands in.
    if (spacing_ == Spacing::BlankAfter)
        out += commonInXml_ ? component.publicXML() : " ";
    else if (commonInXml_)
        out.append(" ").append(component.publicXML());
    out += xmlAttributes(component);
    switch (end_) {
    case ElementEnd::Empty: return out + "/>\n";
    case ElementEnd::EmptyPair: return out + "></" + name + ">\n";
    case ElementEnd::Body: return out + ">\n" + component.exportBody() + "</" + name + ">\n";
    }
    return out;
}

platform::ValueMap ComponentSchema::json(const HxComponent& component) const {
    platform::ValueMap record;
    if (!hasElement()) return record;
    // Later assignments replace equal keys, so an attribute of the class's own wins over a common
    // one of the same name.
    if (commonInJson_) component.publicJson(record);
    if (classKey_) record["Class"] = elementName();
    for (const std::size_t i : jsonOrder_) {
        const Attribute& a = attributes_[i];
        record[a.name] = AttributeText::record(a.get(component), a.kind, a.form);
    }
    if (end_ == ElementEnd::Body) record["uiList"] = component.exportList();
    return record;
}

void ComponentSchema::addAttribute(Attribute attribute, bool asStep, bool inXml) {
    if (asStep) {
        // The step gets its own copies, because the attribute is moved into the vector below and
        // the vector may reallocate. This also lets copyElement hand the steps to another schema.
        const std::string name = attribute.name;
        const AttributeKind kind = attribute.kind;
        const Setter set = attribute.set;
        addStep([name, kind, set](HxComponent& c, const LayoutContext& context) {
            // An attribute without a setter keeps its place among the steps but stores nothing.
            if (set) set(c, AttributeText::read(context.element, name, kind));
        });
    }
    attributes_.push_back(std::move(attribute));
    if (!customXmlOrder_ && inXml) xmlOrder_.push_back(attributes_.size() - 1);
    // Runs after the push, so the index is that of the new attribute. Once exportJson has named an
    // order, a later attribute stays out of the record.
    if (!customJsonOrder_) jsonOrder_.push_back(attributes_.size() - 1);
}

// The copied steps and accessors still cast to the class that declared them, so a component read
// or exported through this schema must derive from that class. The factory is not copied, so
// create has to be declared separately.
void ComponentSchema::copyElement(const ComponentSchema& other) {
    readsChildren_ = other.readsChildren_;
    commonInXml_ = other.commonInXml_;
    commonInJson_ = other.commonInJson_;
    classKey_ = other.classKey_;
    spacing_ = other.spacing_;
    end_ = other.end_;
    // Asks for the effective name, so a schema that never set one passes on its class name instead
    // of an empty string.
    elementName_ = other.elementName();
    attributes_ = other.attributes_;
    steps_ = other.steps_;
    xmlOrder_ = other.xmlOrder_;
    jsonOrder_ = other.jsonOrder_;
    customXmlOrder_ = customJsonOrder_ = true;  // further attributes do not join the exports
}

const platform::MemberTable::Member& ComponentSchema::memberOrThrow(std::string_view name) const {
    // The public table is searched first, so a public member hides an editor-only one of the same
    // name.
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
        // Only attributes declared so far can be named. With file, cutx and lable declared, the
        // names {"lable", "file"} give the indices 2 and 0.
        if (i == attributes.size()) throw platform::Error("exported attribute " + name + " is not declared");
        indices.push_back(i);
    }
    return indices;
}

}  // namespace halvern::bitmapui
