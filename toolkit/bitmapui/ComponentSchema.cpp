/*
 * Holds one component class's declaration and runs it in both directions. The add methods fill two
 * lists: attributes_, kept in export order, and steps_, kept sorted by step number. read walks the
 * steps, while xml and json walk the attributes and take each value through its getter. The common
 * attributes are not copied into each class but looked up in the root schema at the end of the
 * base_ chain, so that root has to be declared before anything is exported.
 */
#include "toolkit/bitmapui/ComponentSchema.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/io/XmlElement.h"

namespace halvern::bitmapui {

using platform::Value;

namespace {

bool inLayout(const ComponentSchema::Attribute& a) { return a.form.in == ExportIn::Both || a.form.in == ExportIn::Layout; }
bool inRecord(const ComponentSchema::Attribute& a) { return a.form.in == ExportIn::Both || a.form.in == ExportIn::Record; }

}  // namespace

ComponentSchema::ComponentSchema(std::string className, const ComponentSchema* base,
                                 const platform::MemberTable* baseMembers)
    : members_(className, base ? &base->members() : baseMembers),
      editorMembers_(className, base ? &base->editorMembers() : nullptr),
      className_(std::move(className)),
      base_(base) {}

std::shared_ptr<HxComponent> ComponentSchema::create(const LayoutContext& context) const {
    // Null when the class declared no factory, so callers check hasElement or the result.
    return factory_ ? factory_(context) : nullptr;
}

void ComponentSchema::read(HxComponent& component, const LayoutContext& context) const {
    for (const Step& step : steps_) step.action(component, context);
}

const ComponentSchema& ComponentSchema::root() const {
    const ComponentSchema* s = this;
    while (s->base_) s = s->base_;
    return *s;
}

// --- exports

std::string ComponentSchema::commonXml(const HxComponent& component) const {
    std::string out = " ";
    for (const Attribute& a : root().attributes_) {
        // Written whatever the form's in and optional say; only the layout form is used here.
        out += AttributeText::quoted(a.name, AttributeText::format(a.get(component), a.kind, a.form.layout));
        out += ' ';
    }
    return out;
}

void ComponentSchema::commonJson(const HxComponent& component, platform::ValueMap& record) const {
    for (const Attribute& a : root().attributes_) record[a.name] = AttributeText::record(a.get(component), a.kind, a.form);
}

std::string ComponentSchema::xmlAttributes(const HxComponent& component) const {
    std::string out;
    bool leftOut = false;  // a run of left-out attributes is pending its blank
    for (const Attribute& a : attributes_) {
        if (!inLayout(a)) continue;
        const Value value = a.get(component);
        // Attributes skipped by inLayout leave no trace, but a null optional one marks a pending
        // blank. With BlankAfter, a=1, two null attributes and b=2 give "a='1'  b='2' ", with one
        // extra blank for the whole run.
        if (a.form.optional && value.isNull()) {
            leftOut = true;
            continue;
        }
        if (leftOut) out += ' ';
        leftOut = false;
        if (spacing_ == Spacing::BlankBefore) out += ' ';
        out += AttributeText::quoted(a.name, AttributeText::format(value, a.kind, a.form.layout));
        if (spacing_ == Spacing::BlankAfter) out += ' ';
    }
    if (leftOut) out += ' ';
    return out;
}

std::string ComponentSchema::xml(const HxComponent& component) const {
    if (!hasElement()) return {};
    const std::string& name = elementName();
    std::string out = "<" + name;
    // commonXml brings its own leading blank, so BlankBefore has two blanks after the name.
    // Without common attributes, BlankAfter needs a blank here, while BlankBefore adds none
    // because each attribute brings its own.
    if (spacing_ == Spacing::BlankAfter)
        out += commonInXml_ ? commonXml(component) : " ";
    else if (commonInXml_)
        out.append(" ").append(commonXml(component));
    out += xmlAttributes(component);
    switch (end_) {
    case ElementEnd::Empty: return out + "/>\n";
    case ElementEnd::EmptyPair: return out + "></" + name + ">\n";
    case ElementEnd::Body: return out + ">\n" + bodyText_(component) + "</" + name + ">\n";
    }
    return out;
}

platform::ValueMap ComponentSchema::json(const HxComponent& component) const {
    platform::ValueMap record;
    if (!hasElement()) return record;
    // The common values go in first, so an own attribute of the same name replaces the common one.
    if (commonInJson_) commonJson(component, record);
    if (classKey_) record["Class"] = elementName();
    for (const Attribute& a : attributes_) {
        if (!inRecord(a)) continue;
        const Value value = a.get(component);
        if (a.form.optional && value.isNull()) continue;
        record[a.name] = AttributeText::record(value, a.kind, a.form);
    }
    if (end_ == ElementEnd::Body) record["uiList"] = bodyList_(component);
    return record;
}

// --- declaration

void ComponentSchema::addAttribute(Attribute attribute, int step, Setter set) {
    // The closure copies name and kind, since the attribute itself is moved into the list below.
    // The value is parsed when the step runs, from the context passed to read.
    addStep(step, [name = attribute.name, kind = attribute.kind, set = std::move(set)](HxComponent& c,
                                                                                      const LayoutContext& context) {
        set(c, AttributeText::read(context.attributes(), name, kind), context);
    });
    addAttribute(std::move(attribute));
}

void ComponentSchema::addGroup(std::vector<Attribute> group, int step, GroupSetter set) {
    std::vector<std::pair<std::string, AttributeKind>> reads;
    // Collected before the group is moved from, and in its order, so values[i] in the setter
    // belongs to group[i].
    for (const Attribute& a : group) reads.emplace_back(a.name, a.kind);
    addStep(step, [reads = std::move(reads), set = std::move(set)](HxComponent& c, const LayoutContext& context) {
        platform::ValueList values;
        for (const auto& [name, kind] : reads) values.push_back(AttributeText::read(context.attributes(), name, kind));
        set(c, values, context);
    });
    for (Attribute& a : group) addAttribute(std::move(a));
}

void ComponentSchema::addCommonAttribute(std::string_view name, ExportIn in) {
    for (const Attribute& a : root().attributes_) {
        if (a.name != name) continue;
        // A copy keeps the root's getter and kind and changes only where it is exported. No step
        // is added, so this declaration does not read the attribute a second time.
        Attribute own = a;
        own.form.in = in;
        addAttribute(std::move(own));
        return;
    }
    throw platform::Error("[" + className_ + "] " + std::string(name) + " is not a common attribute");
}

void ComponentSchema::addStep(int order, Action action) {
    // upper_bound finds the place after all equal numbers, which keeps declaration order among
    // them: a new 6 added to 2, 6, 9 goes between 6 and 9.
    const auto after = std::upper_bound(steps_.begin(), steps_.end(), order,
                                        [](int o, const Step& step) { return o < step.order; });
    steps_.insert(after, Step{order, std::move(action)});
}

// Replaces the attributes and steps declared so far, so it has to come before any additions of the
// class's own. factory_ and the member tables are left alone. The lists are copies, so later
// changes to other do not show here.
void ComponentSchema::copyElement(const ComponentSchema& other) {
    readsChildren_ = other.readsChildren_;
    commonInXml_ = other.commonInXml_;
    commonInJson_ = other.commonInJson_;
    classKey_ = other.classKey_;
    spacing_ = other.spacing_;
    end_ = other.end_;
    bodyText_ = other.bodyText_;
    bodyList_ = other.bodyList_;
    // Takes the resolved name, not the field: an empty elementName_ would make this schema fall
    // back on its own class name.
    elementName_ = other.elementName();
    attributes_ = other.attributes_;
    steps_ = other.steps_;
}

}  // namespace halvern::bitmapui
