#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/core/MemberTable.h"
#include "toolkit/bitmapui/AttributeText.h"
#include "toolkit/bitmapui/LayoutContext.h"

namespace halvern::bitmapui {

class HxComponent;

// Everything the toolkit knows about one component class by name, declared once by the
// class: its public named members, its editor-only members, and its layout element. Each
// attribute of the element is declared once, in the order the layout export writes it,
// with the step at which the reader reads it; the reader, both exports and the editor all
// work from that one declaration. A class that declares no factory has no layout element.
class ComponentSchema {
public:
    using Getter = std::function<platform::Value(const HxComponent&)>;
    using Setter = std::function<void(HxComponent&, const platform::Value&, const LayoutContext&)>;
    using GroupSetter = std::function<void(HxComponent&, const platform::ValueList&, const LayoutContext&)>;
    using Action = std::function<void(HxComponent&, const LayoutContext&)>;
    using Factory = std::function<std::shared_ptr<HxComponent>(const LayoutContext&)>;
    using BodyText = std::function<std::string(const HxComponent&)>;
    using BodyList = std::function<platform::ValueList(const HxComponent&)>;

    // One attribute as the exports write it.
    struct Attribute {
        std::string name;
        AttributeKind kind;
        Getter get;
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
        Body,       // ">" and a line feed, the body, "</X>" and a line feed
    };

    // base: the schema of the base class (null only for the root of the hierarchy, whose
    // attributes are the common attributes of every element); baseMembers: the member
    // table the public members extend when there is no base schema.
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
    // Runs the element's reading steps in their order.
    void read(HxComponent& component, const LayoutContext& context) const;
    const std::vector<Attribute>& attributes() const { return attributes_; }

    // The component as a layout element, framed as the class declared; "" without an element.
    std::string xml(const HxComponent& component) const;
    // The component as a record; empty without an element.
    platform::ValueMap json(const HxComponent& component) const;
    // The common attributes (the root class's: name, relx, rely, x, y, moveAction): as layout
    // text, a blank and then each attribute followed by a blank; and into a record.
    std::string commonXml(const HxComponent& component) const;
    void commonJson(const HxComponent& component, platform::ValueMap& record) const;

protected:
    struct Step {
        int order;
        Action action;
    };

    void addAttribute(Attribute attribute) { attributes_.push_back(std::move(attribute)); }
    // An attribute read on its own at the given step.
    void addAttribute(Attribute attribute, int step, Setter set);
    // Attributes read together at one step (a size, a skin with its cut values).
    void addGroup(std::vector<Attribute> group, int step, GroupSetter set);
    // One of the common attributes among the class's own, where the class writes it.
    void addCommonAttribute(std::string_view name, ExportIn in);
    // Steps of equal order run in the order they were declared.
    void addStep(int order, Action action);
    // Takes over another class's element: steps, attributes, framing, body and element name.
    void copyElement(const ComponentSchema& other);

    platform::MemberTable members_;
    platform::MemberTable editorMembers_;
    Factory factory_;
    bool readsChildren_ = false;
    bool commonInXml_ = true;
    bool commonInJson_ = true;
    bool classKey_ = true;
    Spacing spacing_ = Spacing::BlankAfter;
    ElementEnd end_ = ElementEnd::Empty;
    BodyText bodyText_;
    BodyList bodyList_;
    std::string elementName_;

private:
    std::string className_;
    const ComponentSchema* base_;
    std::vector<Attribute> attributes_;
    std::vector<Step> steps_;

    const ComponentSchema& root() const;
    std::string xmlAttributes(const HxComponent& component) const;
};

// The typed builder a component class declares its schema with, in one place:
//
//   const ComponentSchema& HxButton::classSchema() {
//       using B = HxButton;
//       static const auto schema = ComponentSchemaOf<HxButton>("HxButton", &HxComponent::classSchema())
//           .create([](const LayoutContext&) { return std::make_shared<HxButton>(); })
//           .property("lable", &B::lable, &B::setLable)   // public member
//           .editorField("$cutX", &B::cutX_)               // editor-only member
//           .method("removeIcon", &B::removeIcon)
//           // the element's attributes, in the order of the layout export, with their reading steps
//           .attribute("lable", AttributeKind::Text, &B::lable, 6, &B::setLable)
//           .size(13)                                      // width and height, read as setSize
//           .attribute("cutx", AttributeKind::Int32, &B::cutX_, 2, &B::cutX_)
//           .attribute("overTip", AttributeKind::Text, &B::overTip_, 9, &B::overTip_,
//                      {.in = ExportIn::Layout})           // not in the record
//           .attribute("file", AttributeKind::Text, &B::data, 1, &B::data)
//           .recordKey("skinId", AttributeKind::Text, &B::data)  // in the record only
//           .step(5, [](B& b, const LayoutContext& c) { b.init(c.projPath + b.data.toString(), c.nameString); });
//       return schema;
//   }
//
// The layout export writes the attributes in their declaration order; the record carries
// the same values (key order carries no meaning). The reader runs the numbered steps in
// ascending order, equal numbers in declaration order: each read attribute is parsed by its
// kind and handed to its setter, each group of attributes to its group setter, each plain
// step (init, a listener lookup) is called. An attribute without a step is only exported.
// Attributes that one call takes together (init with its cut values) are declared as a
// group: .attributes(step, {{"cutx", kind, get}, {"cuty", kind, get}}, set). The common
// attributes are the reader's own: x, y and name before the steps, moveAction and the
// relative position after them.
//
// A getter is a const member function, a data member, or a callable on const T. A setter
// is a member function of one parameter or a data member (the value converted to its type,
// 32-bit integers wrapping as the kinds read them), a callable (T&, const Value&), or
// (T&, const Value&, const LayoutContext&).
//
// A value is written in its kind's usual form (decimal; flags as 1 and 0, in the record as
// numbers) unless its ExportForm says otherwise; the form also says which exports carry the
// attribute, and whether a null value leaves it out.
//
// The element's framing, when it is not "<X" + common attributes + "a='1' " ... + "/>":
//   .spacing(Spacing::BlankBefore)   "<X " + common + " a='1' b='2'"
//   .emptyPair()                     closes with "></X>" instead of "/>"
//   .childElements()                 reads child elements; exports them as the body and as "uiList"
//   .exportBody()                    a body the class writes (exportBody, exportList)
//   .withoutCommonXml() / .withoutCommonJson() / .withoutCommonExport()
//   .commonAttribute("x", ExportIn::Layout)  a common attribute among the class's own
//   .withoutClassKey()               the record carries no "Class"
//   .exportAs("HxReel")              element name and "Class" of another element
//   .elementOf(HxReel::classSchema()) read and written as that class's element, built as T
// A class that declares no element of its own exports itself as the nearest base class
// that does.
template <class T>
class ComponentSchemaOf : public ComponentSchema {
public:
    // A getter of T: what the exports write.
    using Get = std::function<platform::Value(const T&)>;
    // One attribute of a group read together.
    struct Part {
        std::string name;
        AttributeKind kind;
        Get get;
        ExportForm form{};
    };

    ComponentSchemaOf(std::string className, const ComponentSchema* base,
                      const platform::MemberTable* baseMembers = nullptr)
        : ComponentSchema(std::move(className), base, baseMembers) {}

    ComponentSchemaOf&& create(std::function<std::shared_ptr<T>(const LayoutContext&)> make) && {
        factory_ = [make = std::move(make)](const LayoutContext& c) -> std::shared_ptr<HxComponent> { return make(c); };
        return std::move(*this);
    }
    // Child elements are built into the component after the reading steps; both exports
    // carry them as the body (the record as "uiList").
    ComponentSchemaOf&& childElements() && {
        readsChildren_ = true;
        return std::move(*this).exportBody();
    }
    // The exports carry a body the class writes (exportBody and exportList of T; by default
    // the exports of its child components).
    ComponentSchemaOf&& exportBody() && {
        end_ = ElementEnd::Body;
        bodyText_ = [](const HxComponent& c) { return self(c).exportBody(); };
        bodyList_ = [](const HxComponent& c) { return self(c).exportList(); };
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
    // One common attribute written among the class's own attributes, at this place, by the
    // exports named (the reader reads it as it reads every common attribute).
    ComponentSchemaOf&& commonAttribute(std::string_view name, ExportIn in = ExportIn::Both) && {
        addCommonAttribute(name, in);
        return std::move(*this);
    }
    // The record has no "Class" key.
    ComponentSchemaOf&& withoutClassKey() && {
        classKey_ = false;
        return std::move(*this);
    }
    // Reads and exports the element exactly as the given class (a base of T) does: its
    // steps, attributes, framing and element name; only the factory stays this class's, so
    // the element builds a T, and a saved T reads back as that class.
    ComponentSchemaOf&& elementOf(const ComponentSchema& other) && {
        copyElement(other);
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
    // An attribute that is only exported.
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, Get get, ExportForm form = {}) && {
        addAttribute(erase(Part{std::move(name), kind, std::move(get), form}));
        return std::move(*this);
    }
    // An attribute exported from get and read at the given step into set.
    template <class S>
    ComponentSchemaOf&& attribute(std::string name, AttributeKind kind, Get get, int step, S set,
                                  ExportForm form = {}) && {
        addAttribute(erase(Part{std::move(name), kind, std::move(get), form}), step, setter(std::move(set)));
        return std::move(*this);
    }
    // Attributes exported one after the other and read together at one step:
    // set(T&, const ValueList& values in the order given, const LayoutContext&).
    template <class S>
    ComponentSchemaOf&& attributes(int step, std::initializer_list<Part> parts, S set) && {
        std::vector<Attribute> group;
        for (const Part& part : parts) group.push_back(erase(part));
        addGroup(std::move(group), step,
                 [set = std::move(set)](HxComponent& c, const platform::ValueList& v, const LayoutContext& context) {
                     set(self(c), v, context);
                 });
        return std::move(*this);
    }
    // "width" and "height": the logical size, read as setSize(width, height), both 32-bit
    // unsigned.
    ComponentSchemaOf&& size(int step) && {
        return std::move(*this).attributes(step,
                                           {{"width", AttributeKind::Uint32, [](const T& t) { return t.width(); }},
                                            {"height", AttributeKind::Uint32, [](const T& t) { return t.height(); }}},
                                           [](T& t, const platform::ValueList& v, const LayoutContext&) {
                                               t.setSize(stored<std::uint32_t>(v[0]), stored<std::uint32_t>(v[1]));
                                           });
    }
    // A key of the record only: a second key for one value ("skinId" beside "file").
    ComponentSchemaOf&& recordKey(std::string name, AttributeKind kind, Get get, ExportForm form = {}) && {
        form.in = ExportIn::Record;
        return std::move(*this).attribute(std::move(name), kind, std::move(get), form);
    }
    // A step of its own between the attributes: init, a listener lookup, the editor mode.
    template <class F>
    ComponentSchemaOf&& step(int order, F action) && {
        addStep(order, [action = std::move(action)](HxComponent& c, const LayoutContext& context) {
            action(self(c), context);
        });
        return std::move(*this);
    }

private:
    static T& self(HxComponent& c) { return static_cast<T&>(c); }
    static const T& self(const HxComponent& c) { return static_cast<const T&>(c); }

    static Attribute erase(const Part& part) {
        return {part.name, part.kind, [get = part.get](const HxComponent& c) { return get(self(c)); }, part.form};
    }
    template <class S>
    static Setter setter(S set) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            return [set](HxComponent& c, const platform::Value& v, const LayoutContext&) {
                auto& member = self(c).*set;
                member = stored<std::remove_cvref_t<decltype(member)>>(v);
            };
        } else if constexpr (std::is_invocable_v<S&, T&, const platform::Value&, const LayoutContext&>) {
            return [set](HxComponent& c, const platform::Value& v, const LayoutContext& context) { set(self(c), v, context); };
        } else if constexpr (std::is_member_function_pointer_v<S>) {
            using Arg = std::tuple_element_t<0, typename platform::member_access::MemberFunction<S>::Args>;
            return [set](HxComponent& c, const platform::Value& v, const LayoutContext&) { (self(c).*set)(stored<Arg>(v)); };
        } else {
            return [set](HxComponent& c, const platform::Value& v, const LayoutContext&) { set(self(c), v); };
        }
    }

    // A read value as a member or parameter of type M takes it: 32-bit integers wrap as the
    // kinds read them.
    template <class M>
    static M stored(const platform::Value& v) {
        if constexpr (std::is_same_v<M, std::uint32_t>) return AttributeText::uint32(v);
        else if constexpr (std::is_same_v<M, std::int32_t>) return AttributeText::int32(v);
        else return platform::ValueTraits<M>::from(v);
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
