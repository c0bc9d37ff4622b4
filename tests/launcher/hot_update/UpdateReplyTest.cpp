#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/UpdateReply.h"

namespace {

using launcher::UpdateReply;

// The versions taken from a reply, oldest first, over an installed version of 25.
std::vector<std::int32_t> versionsOf(const std::string& json) {
    const auto reply = UpdateReply::parse(json, 25, "Main.so", {});
    EXPECT_FALSE(reply.failed()) << reply.failure();
    std::vector<std::int32_t> versions;
    for (const auto& entry : reply.entries()) versions.push_back(entry.version);
    return versions;
}

TEST(UpdateReply, EntryShapes) {
    const struct {
        const char* data;
        std::vector<std::int32_t> taken;
    } cases[] = {
        {R"([{"ver":27,"list":[]},{"ver":"26","list":["a.zip"]}])", {26, 27}},
        {R"([{"ver":" 26 "}])", {26}},                    // a text holding a number; no list: no files
        {R"([{"ver":26.5,"list":[]}])", {}},              // not whole
        {R"([{"ver":1e10,"list":[]}])", {}},              // out of range
        {R"([{"ver":"","list":[]},{"ver":true}])", {}},   // empty text, not a number
        {R"([{"ver":26,"list":["a.zip",7]}])", {}},       // a name that is no text
        {R"([{"ver":26,"list":{"a":"b.zip"}}])", {}},     // a list that is no list
        {R"([{"ver":26,"list":[]},{"ver":27,"list":[]}])", {27}},  // listed oldest first: 26 would go back
        {R"([{"ver":28},{"ver":28},{"ver":26}])", {26, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(versionsOf(std::string(R"({"code":0,"data":)") + c.data + "}"), c.taken);
    }
}

TEST(UpdateReply, CountsFilesAndNoticesTheLauncherModuleOnlyInEntriesTaken) {
    const auto reply = UpdateReply::parse(
        R"({"data":[{"ver":27,"list":["x.zip","Main.so.zip"]},{"ver":26,"list":["a.zip"]},{"ver":20,"list":["Main.so"]}]})",
        25, "Main.so", {});
    EXPECT_EQ(reply.fileCount(), 3);
    EXPECT_TRUE(reply.updateMain());
    EXPECT_EQ(reply.skipped().size(), 1u);

    const auto old = UpdateReply::parse(R"({"data":[{"ver":20,"list":["Main.so"]}]})", 25, "Main.so", {});
    EXPECT_FALSE(old.updateMain());
    EXPECT_EQ(old.fileCount(), 0);
}

TEST(UpdateReply, FailuresOfTheWholeReply) {
    for (const char* text : {"", "not json", R"({"code":-1})", R"({"code":"-2","data":[]})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(UpdateReply::parse(text, 0, "Main.so", {}).failed());
    }
    for (const char* text : {R"({"code":0})", R"({"code":3,"data":null})", "[]", "5"}) {
        SCOPED_TRACE(text);
        const auto reply = UpdateReply::parse(text, 0, "Main.so", {});
        EXPECT_FALSE(reply.failed());
        EXPECT_TRUE(reply.entries().empty());
    }
}

}  // namespace
