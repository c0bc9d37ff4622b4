/*
 * Checks how objects expose C++ members by name. Each class here builds a static member table
 * linked to its base's table and returns it from members(), which is how get, set, call and has on
 * an Object reach the entries of its actual class. Base and Derived declare members through
 * lambdas and fields, Gauge mostly through member function pointers, and DynamicDerived also
 * accepts names that no table declares. Values are converted to the member's type on the way in.
 */
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/core/DynamicObject.h"
#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"
#include "platform/core/Object.h"

using platform::Value;
using platform::ValueList;

namespace {

class Base : public platform::Object {
public:
    static const platform::MemberTable& classMembers() {
        // The table is built once, on the first call, and later calls return the same one. It
        // links to the parent table by address, which holds because that table is a function-local
        // static too.
        static const auto table = platform::MemberTableOf<Base>("Base", &Object::classMembers())
                                      .field("_realWidth", &Base::realWidth_)
                                      .getter("kind", [](const Base&) { return "base"; })
                                      .method("grow", [](Base& b, const ValueList& args) {
                                          // Without arguments the width grows by 1, otherwise by
                                          // the first argument: a width of 25 called with {5}
                                          // returns 30.
                                          b.realWidth_ += args.empty() ? 1 : args[0].toInt();
                                          return b.realWidth_;
                                      });
        return table;
    }
    int realWidth_ = 10;

protected:
    const platform::MemberTable& members() const override { return classMembers(); }
};

class Derived : public Base {
public:
    static const platform::MemberTable& classMembers() {
        // "kind" is declared again here and hides Base's entry, while "_realWidth" and "grow" are
        // found through the linked table.
        static const auto table = platform::MemberTableOf<Derived>("Derived", &Base::classMembers())
                                      .property("label", [](const Derived& d) { return d.label_; },
                                                [](Derived& d, const Value& v) { d.label_ = v.toString(); })
                                      .getter("kind", [](const Derived&) { return "derived"; })
                                      .field("drawBg", &Derived::drawBg_)
                                      .method("reset", [](Derived& d, const ValueList&) { d.label_.clear(); });
        return table;
    }
    std::string label_;
    Value drawBg_;

protected:
    const platform::MemberTable& members() const override { return classMembers(); }
};

class DynamicDerived : public Derived {
protected:
    // With true, setting an undeclared name creates a slot on the object; a plain Derived throws
    // for the same call.
    bool dynamic() const override { return true; }
};

TEST(Object, NamedAccessFindsOwnAndInheritedMembers) {
    Derived d;
    EXPECT_EQ(d.className(), "Derived");
    EXPECT_TRUE(d.has("_realWidth"));
    EXPECT_TRUE(d.has("grow"));
    EXPECT_FALSE(d.has("missing"));

    EXPECT_EQ(d.get("_realWidth"), Value(10));
    // Conversion follows the member, not the argument: the text "25" becomes the int 25 here, and
    // the number 7 becomes the text "7" in the label setter below.
    d.set("_realWidth", "25");
    EXPECT_EQ(d.realWidth_, 25);
    d.set("label", 7);
    EXPECT_EQ(d.label_, "7");
    EXPECT_EQ(d.call("grow", {5}), Value(30));
    d.call("reset");
    EXPECT_EQ(d.label_, "");
    // The nearest class's member wins over the base's of the same name.
    EXPECT_EQ(d.get("kind"), Value("derived"));
    EXPECT_EQ(Base().get("kind"), Value("base"));
    // has() reports a method, but get() gives null for it, just as for an unknown name; methods
    // are reached through call().
    EXPECT_TRUE(d.get("grow").isNull());
    EXPECT_TRUE(d.get("missing").isNull());
}

TEST(Object, RefusesWhatItCannotDo) {
    Derived d;
    EXPECT_THROW(d.set("kind", "x"), platform::Error);     // read-only
    EXPECT_THROW(d.set("grow", 1), platform::Error);       // a method
    EXPECT_THROW(d.set("missing", 1), platform::Error);    // not dynamic
    EXPECT_THROW(d.call("missing"), platform::Error);
    EXPECT_THROW(d.call("label"), platform::Error);        // holds no function
    EXPECT_FALSE(d.has("missing"));
}

TEST(Object, CallReachesAFunctionHeldByAProperty) {
    Derived d;
    int calls = 0;
    // drawBg is a plain Value field, so it can store a function, and call() then runs what the
    // field holds. The lambda returns nothing and reports through the captured counter.
    d.set("drawBg", Value([&calls](const ValueList& args) { calls += args.at(0).toInt(); }));
    d.call("drawBg", {3});
    EXPECT_EQ(calls, 3);
}

TEST(Object, DynamicObjectKeepsSlots) {
    DynamicDerived d;
    d.set("extra", 4);
    d.set("_realWidth", 3);  // declared members still go to the member
    EXPECT_TRUE(d.has("extra"));
    EXPECT_EQ(d.get("extra"), Value(4));
    EXPECT_EQ(d.realWidth_, 3);
    d.set("extra", "again");
    EXPECT_EQ(d.get("extra"), Value("again"));
    // The slot exists but holds text by now, so calling it is an error, as with the declared
    // "label" property.
    EXPECT_THROW(d.call("extra"), platform::Error);

    d.set("hello", Value([](const ValueList& args) { return Value("hi " + args.at(0).toString()); }));
    EXPECT_EQ(d.call("hello", {"you"}), Value("hi you"));

    // The names are sorted first so that the check does not depend on listing order. They are the
    // six declared ones plus the slots "extra" and "hello".
    auto names = d.memberNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_realWidth", "drawBg", "extra", "grow", "hello", "kind",
                                               "label", "reset"}));
}

TEST(Object, SlotFunctionMayReplaceItselfWhileRunning) {
    auto record = std::make_shared<platform::DynamicObject>();
    // Overwriting "step" drops the stored function while it is still executing, so call() has to
    // keep it alive until it returns. The overwrite also ends a reference cycle: the function
    // holds record, and record holds the function.
    record->set("step", Value([record](const ValueList&) {
        record->set("step", 0);
        return Value("ran");
    }));
    EXPECT_EQ(record->call("step"), Value("ran"));
    EXPECT_EQ(record->get("step"), Value(0));
}

TEST(MemberTable, NamesListsEachNameOnce) {
    auto names = Derived::classMembers().names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "kind"), 1);
    // Four names come from Derived (label, kind, drawBg, reset) and two from Base (_realWidth,
    // grow); the second "kind" is not counted again.
    EXPECT_EQ(names.size(), 6u);
    // Comparing the pointers shows that an inherited lookup returns Base's own entry and not a
    // copy.
    EXPECT_EQ(Derived::classMembers().find("grow"), Base::classMembers().find("grow"));
    EXPECT_EQ(Derived::classMembers().find("nothing"), nullptr);
}

// A class declaring its members through member pointers, its own and its base's.
class Gauge : public Base {
public:
    static const platform::MemberTable& classMembers() {
        // "width" refers to the same int that Base already offers as "_realWidth", so a field may
        // point at a base class member and one member may carry two names.
        static const auto table = platform::MemberTableOf<Gauge>("Gauge", &Base::classMembers())
                                      .property("level", &Gauge::level, &Gauge::setLevel)
                                      .getter("title", &Gauge::title)
                                      .field("width", &Base::realWidth_)
                                      .method("configure", &Gauge::configure)
                                      .method("describe", &Gauge::describe)
                                      .method("clear", &Gauge::clear);
        return table;
    }
    int level() const { return level_; }
    // Negative levels are clamped to 0, which lets a test tell whether a write went through the
    // setter or straight to level_.
    void setLevel(int level) { level_ = level < 0 ? 0 : level; }
    const std::string& title() const { return title_; }
    void configure(const std::string& title, std::uint32_t level, bool loud) {
        title_ = title;
        level_ = static_cast<int>(level);
        loud_ = loud;
    }
    std::string describe() const { return title_ + (loud_ ? "!" : ""); }
    virtual void clear() { title_.clear(); }

    int level_ = 0;
    std::string title_;
    bool loud_ = false;

protected:
    const platform::MemberTable& members() const override { return classMembers(); }
};

class QuietGauge : public Gauge {
public:
    void clear() override { title_ = "cleared"; }
};

TEST(MemberTable, MemberPointersConvertThroughValueTraits) {
    Gauge g;
    g.set("level", Value(-4));  // through the setter, which clamps
    EXPECT_EQ(g.level(), 0);
    g.set("level", Value("7"));
    EXPECT_EQ(g.get("level"), Value(7));
    g.set("width", Value(33));
    EXPECT_EQ(g.realWidth_, 33);

    // configure returns void, which reaches the caller as a null Value. Its three arguments are
    // converted to string, unsigned and bool from the parameter types.
    EXPECT_EQ(g.call("configure", {Value("dial"), Value(5), Value(true)}), Value());
    EXPECT_EQ(g.get("title"), Value("dial"));
    EXPECT_EQ(g.level(), 5);
    EXPECT_EQ(g.call("describe"), Value("dial!"));
    // Arguments left out arrive as null: "", 0, false.
    g.call("configure", {Value("short")});
    EXPECT_EQ(g.level(), 0);
    EXPECT_EQ(g.call("describe"), Value("short"));
    EXPECT_THROW(g.set("title", Value("x")), platform::Error);  // read-only
    // Only data members count as fields.
    EXPECT_TRUE(g.hasField("width"));
    // "level" can be read and written like a field, but it goes through a getter and setter, so
    // hasField() is false for it.
    EXPECT_FALSE(g.hasField("level"));
    EXPECT_FALSE(g.hasField("describe"));
    EXPECT_FALSE(g.hasField("nothing"));
}

TEST(MemberTable, MemberFunctionPointersDispatchVirtually) {
    QuietGauge q;
    // The entry was registered as &Gauge::clear, and QuietGauge adds no table of its own. Calling
    // a virtual function through a member pointer still picks the override, so the title becomes
    // "cleared" and not empty.
    q.call("clear");
    EXPECT_EQ(q.title_, "cleared");
}

}  // namespace
