#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MemberTable.h"
#include "toolkit/bitmapui/AttributeText.h"
#include "toolkit/bitmapui/LayoutContext.h"

namespace halvern::bitmapui {

class HxComponent;

// Everything the toolkit knows about one component class by name, declared once by the
// class: its public named members, its editor-only members, and its layout element (how
// the reader builds it, attribute by attribute and in which order, and how it is written
// back). The layout reader, the exports and the editor all work from it. A class that
// declares no factory has no layout element.
class ComponentSchema {
public:
    using Getter = std::function<platform::Value(const HxComponent&)>;
    using Setter = std::function<void(HxComponent&, const platform::Value&)>;
    using Action = std::function<void(HxComponent&, const LayoutContext&)>;
    using Factory = std::function<std::shared_ptr<HxComponent>(const LayoutContext&)>;

    struct Attribute {
        std::string name;  // in the layout element
        AttributeKind kind;
        Getter get;  // what the exports write
        Setter set;  // what reading does with the parsed value
        ExportForm form{};
    };

    // How the layout export spaces the own attributes.
    enum class Spacing {
        BlankAfter,   // "<X" + common + "a='1' b='2' " + end
        BlankBefore,  // "<X " + common + " a='1' b='2'" + end
    };
    // What follows the attributes.
    enum class ElementEnd {
        Empty,      // "/>" and a line feed
        EmptyPair,  // "></X>" and a line feed
        Body,       // ">" and a line feed, the body (exportBody), "</X>" and a line feed
    };

    // base: the schema of the base class (null only for the root of the hierarchy);
    // baseMembers: the member table the public members extend when there is no base schema.
    ComponentSchema(std::string className, const ComponentSchema* base,
                    const platform::MemberTable* baseMembers = nullptr);

    const std::string& className() const { return className_; }
    const ComponentSchema* base() const { return base_; }
    const platform::MemberTable& members() const { return members_; }
    const platform::MemberTable& editorMembers() const { return editorMembers_; }

    // --- layout element
    bool hasElement() const { return static_cast<bool>(factory_); }
    bool readsChildren() const { return readsChildren_; }
    // The element name of both exports ("Class" of the record): the class name unless the
    // class exports itself as another element.
    const std::string& elementName() const { return elementName_.empty() ? className_ : elementName_; }
    std::shared_ptr<HxComponent> create(const LayoutContext& context) const;
    // Runs the element's steps in their declared order.
    void read(HxComponent& component, const LayoutContext& context) const;
    const Attribute* attribute(std::string_view name) const;
    const std::vector<Attribute>& attributes() const { return attributes_; }

    // The component as a layout element, framed as the class declared; "" without an element.
    std::string xml(const HxComponent& component) const;
    // The component as a record; empty without an element.
    platform::ValueMap json(const HxComponent& component) const;

protected:
    void addAttribute(Attribute attribute, bool asStep);
    void addStep(Action action) { steps_.push_back(std::move(action)); }
    // The member of that name in the public or editor table (inherited ones included).
    const platform::MemberTable::Member& memberOrThrow(std::string_view name) const;
    static std::vector<std::size_t> indicesOf(const std::vector<Attribute>& attributes,
                                              const std::vector<std::string>& names);

    platform::MemberTable members_;
    platform::MemberTable editorMembers_;
    Factory factory_;
    bool readsChildren_ = false;
    bool commonInXml_ = true;
    bool commonInJson_ = true;
    bool classKey_ = true;
    Spacing spacing_ = Spacing::BlankAfter;
    ElementEnd end_ = ElementEnd::Empty;
    std::string elementName_;
    std::vector<Attribute> attributes_;
    std::vector<Action> steps_;
    std::vector<std::size_t> xmlOrder_;   // indices into attributes_
    std::vector<std::size_t> jsonOrder_;
    bool customXmlOrder_ = false;
    bool customJsonOrder_ = false;

private:
    std::string className_;
    const ComponentSchema* base_;

    std::string xmlAttributes(const HxComponent& component) const;
};

// The typed builder a component class declares its schema with, in one place:
//
//   const ComponentSchema& HxButton::classSchema() {
//       static const auto schema = ComponentSchemaOf<HxButton>("HxButton", &HxComponent::classSchema())
//           .create([](const LayoutContext&) { return std::make_shared<HxButton>(); })
//           .editorField("$cutX", &HxButton::cutX_)                    // editor-only member
//           .property("lable", &HxButton::lable, &HxButton::setLable)  // public member
//           .method("setSize", &HxButton::setSize)                     // arguments converted
//           .attribute("file", AttributeKind::Text, "data")            // read into a member, exported from it
//           .exported("skinId", AttributeKind::Text, "data")           // exported only
//           .attribute("cutx", AttributeKind::Int32, "$cutX")
//           .step([](HxButton& b, const LayoutContext& c) { b.init(c.projPath + b.dataText(), c.nameString); })
//           .attribute("lable", AttributeKind::Text, &HxButton::lable, &HxButton::setLable)
//           .attribute("color", AttributeKind::Color, "color", {.layout = LayoutText::Hex})
//           .attribute("bold", AttributeKind::Flag, "bold", {.record = RecordValue::Text})
//           .exportXml({"lable", "cutx", "file"})
//           .exportJson({"skinId", "lable", "cutx", "file"});
//       return schema;
//   }
//
// Steps (attributes and actions) run in the order they are declared; the exports follow
// the declaration order unless exportXml / exportJson name another (and leave out what
// they do not name). A value is written in its kind's usual form (decimal; flags as 1 and
// 0, in the record as numbers) unless its ExportForm says otherwise.
//
// The element's framing, when it is not "<X" + common attributes + "a='1' " ... + "/>":
//   .spacing(Spacing::BlankBefore)   "<X " + common + " a='1' b='2'"
//   .emptyPair()                     closes with "></X>" instead of "/>"
//   .childElements()                 reads child elements; exports them as the body and as "uiList"
//   .exportBody()                    a body the class writes (exportBody, exportList)
//   .withoutCommonXml() / .withoutCommonJson() / .withoutCommonExport()
//   .withoutClassKey()               the record carries no "Class"
//   .exportAs("HxReel")              element name and "Class" of another element
// A class whose export fits none of these overrides parseToXML or parseToJson.
template <class T>
class ComponentSchemaOf : public ComponentSchema {
public:
    ComponentSchemaOf(std::string className, const ComponentSchema* base,
                      const platform::MemberTable* baseMembers = nullptr)
        : ComponentSchema(std::move(className), base, baseMembers) {}

    ComponentSchemaOf&& create(std::function<std::shared_ptr<T>(const LayoutContext&)> make) && {
        factory_ = [make = std::move(make)](const LayoutContext& c) -> std::shared_ptr<HxComponent> { return make(c); };
        return std::move(*this);
    }
    // Child elements are built into the component after the declared steps; both exports
    // carry them as the body (the record as "uiList").
    ComponentSchemaOf&& childElements() && {
        readsChildren_ = true;
        end_ = ElementEnd::Body;
        return std::move(*this);
    }
    // The exports carry a body the class writes itself (exportBody, exportList).
    ComponentSchemaOf&& exportBody() && {
        end_ = ElementEnd::Body;
        return std::move(*this);
    }
    // The layout element closes as "></X>" instead of "/>".
    ComponentSchemaOf&& emptyPair() && {
        end_ = ElementEnd::EmptyPair;
        return std::move(*this);
    }
    ComponentSchemaOf&& spacing(Spacing spacing) && {
        spacing_ = spacing;
        return std::move(*this);
    }
    // The common attributes (name, relx, rely, x, y, moveAction) left out of both exports,
    // of the layout element only, or of the record only.
    ComponentSchemaOf&& withoutCommonExport() && {
        commonInXml_ = commonInJson_ = false;
        return std::move(*this);
    }
    ComponentSchemaOf&& withoutCommonXml() && {
        commonInXml_ = false;
        return std::move(*this);
    }
    ComponentSchemaOf&& withoutCommonJson() && {
        commonInJson_ = false;
        return std::move(*this);
    }
    // The record has no "Class" key.
    ComponentSchemaOf&& withoutClassKey() && {
        classKey_ = false;
        return std::move(*this);
    }
    // Both exports name the element so, a base class's element for instance, so that a saved
    // component reads back as that class.
    ComponentSchemaOf&& exportAs(std::string elementName) && {
        elementName_ = std::move(elementName);
        return std::move(*this);
    }

    // --- public members (platform::Object names)
    template <class M, class C>
    ComponentSchemaOf&& field(std::string name, M C::*member) && {
        addField(members_, std::move(name), member);
        return std::move(*this);
    }
    template <class G, class S>
    ComponentSchemaOf&& property(std::string name, G get, S set) && {
        addProperty(members_, std::move(name), std::move(get), std::move(set));
        return std::move(*this);
    }
    template <class G>
    ComponentSchemaOf&& getter(std::string name, G get) && {
        addProperty(members_, std::move(name), std::move(get), nullptr);
        return std::move(*this);
    }
    template <class F>
    ComponentSchemaOf&& method(std::string name, F fn) && {
        addMethod(members_, std::move(name), std::move(fn));
        return std::move(*this);
    }

    // --- editor-only members, reachable through NSEditor
    template <class M, class C>
    ComponentSchemaOf&& editorField(std::string name, M C::*member) && {
        addField(editorMembers_, std::move(name), member);
        return std::move(*this);
    }
    template <class G, class S>
    ComponentSchemaOf&& editorProperty(std::string name, G get, S set) && {
        addProperty(editorMembers_, std::move(name), std::move(get), std::move(set));
        return std::move(*this);
    }
    template <class F>
    ComponentSchemaOf&& editorMethod(std::string name, F fn) && {
        addMethod(editorMembers_, std::move(name), std::move(fn));
        return std::move(*this);
    }

    // --- layout element
    // An attribute read into a declared member (public or editor-only) and exported from it.
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, std::string_view member,
                                  ExportForm form = {}) && {
        addMemberAttribute(std::move(name), kind, member, form, true);
        return std::move(*this);
    }
    // An attribute that is only exported, from a declared member: a second key for one value
    // ("skinId" beside "file").
    ComponentSchemaOf&& exported(std::string name, AttributeKind kind, std::string_view member,
                                 ExportForm form = {}) && {
        addMemberAttribute(std::move(name), kind, member, form, false);
        return std::move(*this);
    }
    // An attribute with its own reading and export: get(const T&) or a const member function;
    // set(T&, const Value&), a member function of one parameter, or nullptr for an attribute
    // that is only exported.
    template <class G, class S>
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, G get, S set, ExportForm form = {}) && {
        const auto getter = platform::member_access::getter<T>(get);
        const auto setter = platform::member_access::setter<T>(set);
        Setter readInto;
        if (setter) readInto = [setter](HxComponent& c, const platform::Value& v) { setter(toObject(c), v); };
        addAttribute({std::move(name), kind, [getter](const HxComponent& c) { return getter(toObject(c)); },
                      std::move(readInto), form},
                     !std::is_null_pointer_v<S>);
        return std::move(*this);
    }
    // An action between attributes: init, setSize, a listener lookup.
    template <class F>
    ComponentSchemaOf&& step(F action) && {
        addStep([action](HxComponent& c, const LayoutContext& context) { action(self(c), context); });
        return std::move(*this);
    }
    ComponentSchemaOf&& exportXml(const std::vector<std::string>& names) && {
        xmlOrder_ = indicesOf(attributes_, names);
        customXmlOrder_ = true;
        return std::move(*this);
    }
    ComponentSchemaOf&& exportJson(const std::vector<std::string>& names) && {
        jsonOrder_ = indicesOf(attributes_, names);
        customJsonOrder_ = true;
        return std::move(*this);
    }

private:
    void addMemberAttribute(std::string name, AttributeKind kind, std::string_view member, ExportForm form,
                            bool read) {
        const auto& m = memberOrThrow(member);
        Setter set;
        if (m.set && read) set = [s = m.set](HxComponent& c, const platform::Value& v) { s(toObject(c), v); };
        addAttribute({std::move(name), kind,
                      [g = m.get](const HxComponent& c) { return g ? g(toObject(c)) : platform::Value(); },
                      std::move(set), form},
                     read);
    }

    static T& self(HxComponent& c) { return static_cast<T&>(c); }
    static const T& self(const HxComponent& c) { return static_cast<const T&>(c); }
    static platform::Object& toObject(HxComponent& c) { return static_cast<platform::Object&>(self(c)); }
    static const platform::Object& toObject(const HxComponent& c) {
        return static_cast<const platform::Object&>(self(c));
    }

    template <class M, class C>
    static void addField(platform::MemberTable& table, std::string name, M C::*member) {
        table.add(std::move(name), platform::member_access::field<T>(member));
    }
    template <class G, class S>
    static void addProperty(platform::MemberTable& table, std::string name, G get, S set) {
        table.add(std::move(name),
                  {platform::member_access::getter<T>(get), platform::member_access::setter<T>(set), {}});
    }
    template <class F>
    static void addMethod(platform::MemberTable& table, std::string name, F fn) {
        table.add(std::move(name), {{}, {}, platform::member_access::method<T>(fn)});
    }
};

}  // namespace halvern::bitmapui
