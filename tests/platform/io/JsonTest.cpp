/*
 * Checks both directions between JSON text and Value trees. Json::parse builds maps, lists and
 * plain values; Json::write turns a tree into text with its keys in byte order, so the results can
 * be compared as strings. A written record is parsed and written again and must give the same
 * text. Incomplete or surplus input, too deep nesting and a tree that contains itself must end in
 * an Error.
 */
#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Error.h"

namespace platform {
namespace {

TEST(JsonTest, ParsesIntoValues) {
    const Value reply = Json::parse(R"({"code":0,"data":[{"ver":"27","list":["a.zip"]},{"ver":26,"list":[]}],
        "ok":true,"none":null,"pi":-3.25,"big":1e300,"名":"中文\u4e2d\ud83d\ude00"})");
    ASSERT_TRUE(reply.isMap());
    EXPECT_EQ(reply.get("code").asNumber(), 0);
    const ValueList& data = reply.get("data").asList();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].get("ver").asString(), "27");
    EXPECT_EQ(data[0].get("list").asList().at(0).asString(), "a.zip");
    EXPECT_EQ(data[1].get("ver").asNumber(), 26);
    EXPECT_TRUE(data[1].get("list").asList().empty());
    EXPECT_TRUE(reply.get("ok").asBool());
    // A key whose value is null is present, unlike a missing key.
    EXPECT_TRUE(reply.has("none"));
    EXPECT_TRUE(reply.get("none").isNull());
    EXPECT_EQ(reply.get("pi").asNumber(), -3.25);
    EXPECT_EQ(reply.get("big").asNumber(), 1e300);
    EXPECT_EQ(reply.get("名").asString(), "中文中😀");

    EXPECT_EQ(Json::parse(" 12 ").asNumber(), 12);
    EXPECT_EQ(Json::parse("\"x\"").asString(), "x");
    EXPECT_TRUE(Json::parse("null").isNull());
    EXPECT_EQ(Json::parse(R"({"a":1,"a":2})").get("a").asNumber(), 2) << "the last duplicate wins";
}

TEST(JsonTest, RefusesWhatIsNotOneJsonValue) {
    // "1 2" and "[1] x" begin with a valid value but go on after it. The byte FF cannot occur in
    // UTF-8.
    for (const std::string_view text : {"", "   ", "{", "[1,2", "{\"a\":}", "[1,]", "{'a':1}", "tru", "1 2", "<xml/>",
                                        "\"\xff\"", "[1] x"}) {
        SCOPED_TRACE(std::string(text));
        try {
            Json::parse(text);
            ADD_FAILURE() << "parsed";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("JSON"), std::string::npos) << e.what();
        }
    }
    // Nesting of exactly maxDepth is still accepted. The far deeper text below must give an Error
    // before recursion could exhaust the stack.
    EXPECT_NO_THROW(Json::parse(std::string(Json::maxDepth, '[') + std::string(Json::maxDepth, ']')));
    EXPECT_THROW(Json::parse(std::string(100000, '[') + std::string(100000, ']')), Error);
}

TEST(JsonTest, WritesValuesAndReadsThemBack) {
    Value record = Value::map();
    record.set("Class", "HxButton");
    record.set("x", 40);
    record.set("alpha", 0.5);
    record.set("buttonMode", true);
    record.set("skinId", Value());
    Value list = Value::list();
    list.asList().push_back(-1);
    list.asList().push_back("it's \"quoted\"\n");
    // A function has no JSON form. In a list it becomes null, so that later items keep their
    // index; in a map, as onClick below, the entry is left out.
    list.asList().push_back(Function([](const ValueList&) { return Value(); }));
    record.set("uiList", list);
    record.set("onClick", Function([](const ValueList&) { return Value(); }));
    record.set("bytes", Bytes{1, 255});
    // JSON has no NaN, so null is written; the invalid byte of the next entry becomes U+FFFD, the
    // bytes EF BF BD.
    record.set("nan", std::numeric_limits<double>::quiet_NaN());
    record.set("bad", std::string("a\xff"));

    const std::string text = Json::write(record);
    // Raw literals do not decode \x, so the replacement bytes stand in an ordinary literal between
    // two raw ones.
    EXPECT_EQ(text, R"({"Class":"HxButton","alpha":0.5,"bad":"a)" "\xEF\xBF\xBD" R"(","buttonMode":true,"bytes":[1,255],)"
                    R"("nan":null,"skinId":null,"uiList":[-1,"it's \"quoted\"\n",null],"x":40})");
    const Value back = Json::parse(text);
    EXPECT_EQ(back.get("x").asNumber(), 40);
    EXPECT_EQ(back.get("uiList").asList().at(1).asString(), "it's \"quoted\"\n");
    EXPECT_FALSE(back.has("onClick"));
    EXPECT_EQ(Json::write(back), text);

    // Whole numbers lose their fraction part. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so it comes back as 9007199254740992.
    EXPECT_EQ(Json::write(Json::parse("[1.0, 1e21, -0.125, 9007199254740993]")), "[1,1e+21,-0.125,9007199254740992]");
    EXPECT_EQ(Json::write(Json::parse(R"({"a":[1]})"), 2), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(JsonTest, ListThatHoldsItselfIsRefused) {
    Value list = Value::list();
    Value map = Value::map();
    list.asList().push_back(map);
    // The list holds the same map and not a snapshot of it, so this later change closes the loop
    // from list to map to list.
    map.set("back", list);
    EXPECT_THROW(Json::write(list), Error);
    map.set("back", Value());

    // The check must look at the lists being written at the moment, not at those seen before, or
    // this shared list would be refused.
    Value shared = Value::list();
    Value twice = Value::list();
    twice.asList().push_back(shared);
    twice.asList().push_back(shared);
    EXPECT_EQ(Json::write(twice), "[[],[]]") << "the same list twice is no cycle";
}

}  // namespace
}  // namespace platform
