/*
 * Pins down the conversion and comparison rules of Value, which follow those of a script language.
 * Two parameterised suites cover text to number and number to text from tables of cases, and a
 * further test sends numbers through both directions. The rest covers the lenient to...
 * conversions against the strict as... accessors, containers shared by reference, and functions
 * and objects held in a Value.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/DynamicObject.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

using platform::Value;
using platform::ValueList;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct NumberText {
    const char* text;
    double number;
};

class ToNumber : public ::testing::TestWithParam<NumberText> {};

TEST_P(ToNumber, ReadsTextAsAScriptWould) {
    const double n = Value(GetParam().text).toNumber();
    // NaN does not compare equal even to itself, so rows expecting it need isnan instead of
    // EXPECT_EQ.
    if (std::isnan(GetParam().number)) EXPECT_TRUE(std::isnan(n)) << n;
    else EXPECT_EQ(n, GetParam().number);
}

// Surrounding blanks are ignored, and blank or empty text reads as 0. The whole text must be a
// number: "12px" gives NaN, not 12. Out-of-range exponents go to infinity or 0, and "nan" and
// "inf" are refused although the C library's strtod accepts them.
INSTANTIATE_TEST_SUITE_P(Texts, ToNumber,
                         ::testing::Values(NumberText{"12", 12}, NumberText{"  -3.5 ", -3.5},
                                           NumberText{"+7", 7}, NumberText{".5", 0.5},
                                           NumberText{"1e3", 1000}, NumberText{"0x1F", 31},
                                           NumberText{"0XfF", 255}, NumberText{"-0x10", -16},
                                           NumberText{"", 0}, NumberText{"   ", 0},
                                           NumberText{"Infinity", kInf}, NumberText{"-Infinity", -kInf},
                                           NumberText{"1e400", kInf}, NumberText{"1e-400", 0},
                                           NumberText{"12px", kNaN}, NumberText{"0x", kNaN},
                                           NumberText{"0x1G", kNaN}, NumberText{"abc", kNaN},
                                           NumberText{"nan", kNaN}, NumberText{"inf", kNaN},
                                           NumberText{"1 2", kNaN}, NumberText{"--1", kNaN}));

struct NumberPrint {
    double number;
    const char* text;
};

class NumberToString : public ::testing::TestWithParam<NumberPrint> {};

TEST_P(NumberToString, PrintsIntegersPlainAndOthersShortest) {
    EXPECT_EQ(Value(GetParam().number).toString(), GetParam().text);
}

// Whole numbers print without an exponent up to 1e20 and switch to one at 1e21; small ones already
// use it at 1e-7. Negative zero loses its sign. The sum 0.1 + 0.2 needs all seventeen digits,
// because fewer would read back as a different double.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberToString,
                         ::testing::Values(NumberPrint{0, "0"}, NumberPrint{-0.0, "0"},
                                           NumberPrint{42, "42"}, NumberPrint{-7, "-7"},
                                           NumberPrint{1.5, "1.5"}, NumberPrint{0.1, "0.1"},
                                           NumberPrint{0.1 + 0.2, "0.30000000000000004"},
                                           NumberPrint{1e20, "100000000000000000000"},
                                           NumberPrint{4294967296.0, "4294967296"},
                                           NumberPrint{1e-7, "1e-7"}, NumberPrint{1e21, "1e+21"},
                                           NumberPrint{kNaN, "NaN"}, NumberPrint{kInf, "Infinity"},
                                           NumberPrint{-kInf, "-Infinity"}));

TEST(Value, ShortestFormReadsBack) {
    // The last two values are the smallest positive and the largest finite double, where a lost
    // digit or a rounding slip would show first.
    for (double n : {1.0 / 3, 2.0 / 3, 123.456, -9.87654321e-12, 5e-324, 1.7976931348623157e308}) {
        const std::string text = Value(n).toString();
        EXPECT_EQ(Value(text).toNumber(), n) << text;
    }
}

TEST(Value, ToStringOfEveryType) {
    EXPECT_EQ(Value().toString(), "null");
    EXPECT_EQ(Value(true).toString(), "true");
    EXPECT_EQ(Value(false).toString(), "false");
    EXPECT_EQ(Value("x y").toString(), "x y");
    EXPECT_EQ(Value(platform::Bytes{'a', 'b'}).toString(), "ab");
    // Inside a list null prints as nothing, hence the two commas in a row, while a null on its own
    // prints "null".
    EXPECT_EQ(Value(ValueList{1, "a", nullptr, 2.5}).toString(), "1,a,,2.5");
    EXPECT_EQ(Value::map().toString(), "[object Object]");
    EXPECT_EQ(Value(std::make_shared<platform::DynamicObject>()).toString(), "[object Object]");
}

TEST(Value, ListHoldingItselfPrintsWithoutRecursing) {
    Value list = Value::list();
    list.asList().push_back(1);
    // The Value pushed here shares the list it is pushed into, so the list now contains itself.
    // Printing gives the inner occurrence no text, which leaves "1,".
    list.asList().push_back(list);
    EXPECT_EQ(list.toString(), "1,");
    list.asList().clear();  // break the cycle so the list is freed
}

TEST(Value, ToBoolAndToInt) {
    EXPECT_FALSE(Value().toBool());
    EXPECT_FALSE(Value("").toBool());
    // Text is true whenever it is not empty, without being read as a number, so "0" is true while
    // the number 0 is false.
    EXPECT_TRUE(Value("0").toBool());
    EXPECT_FALSE(Value(0).toBool());
    EXPECT_FALSE(Value(kNaN).toBool());
    EXPECT_TRUE(Value(-0.5).toBool());
    // An empty list counts as true, unlike empty text.
    EXPECT_TRUE(Value::list().toBool());

    EXPECT_EQ(Value(3.9).toInt(), 3);
    EXPECT_EQ(Value(-3.9).toInt(), -3);
    EXPECT_EQ(Value("0x10").toInt(), 16);
    EXPECT_EQ(Value(true).toInt(), 1);
    EXPECT_EQ(Value(kNaN).toInt(), 0);
    // 3e9 is above the largest int, 2147483647, and gives 0; it is neither clamped nor wrapped.
    EXPECT_EQ(Value(3e9).toInt(), 0);
    EXPECT_EQ(Value(2147483647.0).toInt(), 2147483647);
    EXPECT_EQ(Value("junk").toInt(), 0);
}

TEST(Value, StrictAccessRefusesOtherTypes) {
    // toNumber() would read this text as 1, but the as... accessors demand the stored type and
    // throw on a mismatch.
    EXPECT_THROW(Value("1").asNumber(), platform::Error);
    EXPECT_THROW(Value(1).asString(), platform::Error);
    EXPECT_THROW(Value().asList(), platform::Error);
    EXPECT_THROW(Value(1).set("k", 2), platform::Error);
    EXPECT_THROW(Value("f").call(), platform::Error);
    EXPECT_EQ(Value(2.5).asNumber(), 2.5);
}

TEST(Value, ContainersAreSharedReferencesComparedByIdentity) {
    Value a = Value::map();
    // Copying a Value that holds a map copies the reference, so the write through b is visible
    // through a.
    Value b = a;
    b.set("k", 5);
    EXPECT_EQ(a.get("k"), Value(5));
    EXPECT_TRUE(a.has("k"));
    EXPECT_FALSE(a.has("missing"));
    EXPECT_TRUE(a.get("missing").isNull());
    EXPECT_EQ(a, b);
    EXPECT_NE(Value::map(), Value::map());
    // Equal contents do not make two lists equal; only the same underlying list does.
    EXPECT_NE(Value(ValueList{1}), Value(ValueList{1}));

    EXPECT_EQ(Value("s"), Value(std::string("s")));
    EXPECT_EQ(Value(1), Value(1.0));
    // Comparison does not convert between types, so 1, true and "1" all differ, while an int and a
    // double are both numbers and compare by value.
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_NE(Value(kNaN), Value(kNaN));
}

TEST(Value, EmptyObjectsAndFunctionsAreNull) {
    // An empty pointer or function is stored as null, so isNull() is the one check a caller needs
    // before using either.
    EXPECT_TRUE(Value(std::shared_ptr<platform::Object>()).isNull());
    EXPECT_TRUE(Value(platform::Function()).isNull());
}

TEST(Value, FunctionsFromLambdas) {
    int calls = 0;
    const Value sum([](const ValueList& args) { return Value(args.at(0).toNumber() + args.at(1).toNumber()); });
    // A lambda without a return value is accepted as well, and calling it yields null.
    const Value sideEffect([&calls](const ValueList&) { ++calls; });
    ASSERT_TRUE(sum.isFunction());
    EXPECT_EQ(sum.call({2, 3}), Value(5));
    EXPECT_TRUE(sideEffect.call().isNull());
    EXPECT_EQ(calls, 1);
}

TEST(Value, ObjectCastsToItsClass) {
    auto object = std::make_shared<platform::DynamicObject>();
    const Value v(object);
    EXPECT_EQ(v.as<platform::DynamicObject>(), object);
    // The cast answers a Value that holds no object with a null pointer, where the strict
    // accessors would throw.
    EXPECT_EQ(Value(1).as<platform::DynamicObject>(), nullptr);
}

}  // namespace
