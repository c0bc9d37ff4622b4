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
    bool exportsCommon() const { return exportsCommon_; }
    std::shared_ptr<HxComponent> create(const LayoutContext& context) const;
    // Runs the element's steps in their declared order.
    void read(HxComponent& component, const LayoutContext& context) const;
    const Attribute* attribute(std::string_view name) const;
    const std::vector<Attribute>& attributes() const { return attributes_; }

    // Own attributes in export order, each as name='value' followed by one space.
    std::string xmlAttributes(const HxComponent& component) const;
    // Own attributes of the record export.
    void jsonAttributes(const HxComponent& component, platform::ValueMap& record) const;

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
    bool exportsCommon_ = true;
    std::vector<Attribute> attributes_;
    std::vector<Action> steps_;
    std::vector<std::size_t> xmlOrder_;   // indices into attributes_
    std::vector<std::size_t> jsonOrder_;
    bool customXmlOrder_ = false;
    bool customJsonOrder_ = false;

private:
    std::string className_;
    const ComponentSchema* base_;
};

// The typed builder a component class declares its schema with, in one place:
//
//   const ComponentSchema& HxButton::classSchema() {
//       static const auto schema = ComponentSchemaOf<HxButton>("HxButton", &HxComponent::classSchema())
//           .create([](const LayoutContext&) { return std::make_shared<HxButton>(); })
//           .editorField("$cutX", &HxButton::cutX_)                // editor-only member
//           .property("lable", &HxButton::lable, &HxButton::setLable)  // public member
//           .attribute("file", AttributeKind::Text, "data")        // read into a member, exported from it
//           .attribute("cutx", AttributeKind::Int32, "$cutX")
//           .step([](HxButton& b, const LayoutContext& c) { b.init(c.projPath + b.dataText(), c.nameString); })
//           .attribute("lable", AttributeKind::Text, "lable")
//           .exportXml({"lable", "cutx", "file"});
//       return schema;
//   }
//
// Steps (attributes and actions) run in the order they are declared; the exports follow
// the declaration order unless exportXml / exportJson name another.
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
    // Child elements are built into the component after the declared steps, and written
    // back as the element's body.
    ComponentSchemaOf&& childElements() && {
        readsChildren_ = true;
        return std::move(*this);
    }
    // The export leaves out the common attributes (name, relx, rely, x, y, moveAction).
    ComponentSchemaOf&& withoutCommonExport() && {
        exportsCommon_ = false;
        return std::move(*this);
    }

    // --- public members (platform::Object names)
    template <class M>
    ComponentSchemaOf&& field(std::string name, M T::*member) && {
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
    template <class M>
    ComponentSchemaOf&& editorField(std::string name, M T::*member) && {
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
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, std::string_view member) && {
        const auto& m = memberOrThrow(member);
        Setter set;
        if (m.set) set = [s = m.set](HxComponent& c, const platform::Value& v) { s(toObject(c), v); };
        addAttribute({std::move(name), kind,
                      [g = m.get](const HxComponent& c) { return g ? g(toObject(c)) : platform::Value(); },
                      std::move(set)},
                     true);
        return std::move(*this);
    }
    // An attribute with its own reading and export: get(const T&) -> value,
    // set(T&, const Value&) (or nullptr for an attribute that is only exported).
    template <class G, class S>
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, G get, S set) && {
        Setter setter;
        if constexpr (!std::is_null_pointer_v<S>)
            setter = [set](HxComponent& c, const platform::Value& v) { set(self(c), v); };
        addAttribute({std::move(name), kind, [get](const HxComponent& c) { return platform::Value(get(self(c))); },
                      std::move(setter)},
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
    static T& self(HxComponent& c) { return static_cast<T&>(c); }
    static const T& self(const HxComponent& c) { return static_cast<const T&>(c); }
    static platform::Object& toObject(HxComponent& c) { return static_cast<platform::Object&>(self(c)); }
    static const platform::Object& toObject(const HxComponent& c) {
        return static_cast<const platform::Object&>(self(c));
    }
    static T& self(platform::Object& o) { return static_cast<T&>(o); }
    static const T& self(const platform::Object& o) { return static_cast<const T&>(o); }

    template <class M>
    static void addField(platform::MemberTable& table, std::string name, M T::*member) {
        table.add(std::move(name),
                  {[member](const platform::Object& o) { return platform::ValueTraits<M>::to(self(o).*member); },
                   [member](platform::Object& o, const platform::Value& v) {
                       self(o).*member = platform::ValueTraits<M>::from(v);
                   },
                   {}});
    }
    template <class G, class S>
    static void addProperty(platform::MemberTable& table, std::string name, G get, S set) {
        platform::MemberTable::Setter setter;
        if constexpr (!std::is_null_pointer_v<S>)
            setter = [set](platform::Object& o, const platform::Value& v) { set(self(o), v); };
        table.add(std::move(name),
                  {[get](const platform::Object& o) { return platform::Value(get(self(o))); }, std::move(setter), {}});
    }
    template <class F>
    static void addMethod(platform::MemberTable& table, std::string name, F fn) {
        table.add(std::move(name), {{}, {}, [fn](platform::Object& o, const platform::ValueList& args) -> platform::Value {
                                        if constexpr (std::is_void_v<decltype(fn(self(o), args))>) {
                                            fn(self(o), args);
                                            return {};
                                        } else {
                                            return platform::Value(fn(self(o), args));
                                        }
                                    }});
    }
};

}  // namespace halvern::bitmapui
