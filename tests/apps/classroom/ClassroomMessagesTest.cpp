#include <gtest/gtest.h>

#include <string>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/ControlMessage.h"
#include "platform/io/ConfigFile.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempDir.h"

namespace classroom {
namespace {

using platform::Bytes;

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

std::optional<ClassroomSettings> settingsOf(const std::string& mainConf) {
    const platform::testing::TempDir folder;
    const auto conf =
        platform::ConfigFile::fromText(platform::Directory(folder.path(), platform::Directory::Access::ReadOnly),
                                       "main.conf", mainConf);
    return conf ? ClassroomSettings::from(*conf) : std::nullopt;
}

TEST(ClassroomMessagesTest, BlobAndCatchUpRoundTripAndRefuseCutMessages) {
    const BlobMessage blob{0x01020304, 7, {9, 8}};
    EXPECT_EQ(blob.encode(), (Bytes{1, 2, 3, 4, 0, 0, 0, 7, 9, 8}));
    const auto decoded = BlobMessage::decode(blob.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->session, blob.session);
    EXPECT_EQ(decoded->sequence, 7u);
    EXPECT_EQ(decoded->blob, blob.blob);
    EXPECT_FALSE(BlobMessage::decode({1, 2, 3, 4, 0, 0, 0}));

    const CatchUp catchUp{5, {{1}, {}, {2, 3, 4}}};
    const auto encoded = catchUp.encode();
    const auto back = CatchUp::decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->session, 5u);
    EXPECT_EQ(back->blobs, catchUp.blobs);
    for (std::size_t cut = 0; cut < encoded.size(); ++cut) {
        EXPECT_FALSE(CatchUp::decode(Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(cut))))
            << cut;
    }
    auto trailing = encoded;
    trailing.push_back(0);
    EXPECT_FALSE(CatchUp::decode(trailing));
    // A count far beyond what the message can hold.
    EXPECT_FALSE(CatchUp::decode({0, 0, 0, 5, 0xff, 0xff, 0xff, 0xff}));
}

TEST(ClassroomMessagesTest, ControlMessagesAcceptOnlyPlainPluginNames) {
    const ControlMessage open{true, "Protractor", 42};
    const auto decoded = ControlMessage::decode(open.encode());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->open);
    EXPECT_EQ(decoded->plugin, "Protractor");
    EXPECT_EQ(decoded->session, 42u);
    const auto close = ControlMessage::decode(ControlMessage{false, "Piano_2", 0}.encode());
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->open);

    for (const char* refused : {
             R"({"action":"open","plugin":"../../bin/sh","session":1})",
             R"({"action":"open","plugin":"Pro/tractor","session":1})",
             R"({"action":"open","plugin":"","session":1})",
             R"({"action":"open","plugin":"Protractor"})",
             R"({"action":"open","plugin":"Protractor","session":0})",
             R"({"action":"open","plugin":"Protractor","session":-3})",
             R"({"action":"open","plugin":"Protractor","session":4294967296})",
             R"({"action":"jump","plugin":"Protractor"})",
             R"({"plugin":"Protractor"})",
             R"(["open"])",
             "not json",
         }) {
        EXPECT_FALSE(ControlMessage::decode(text(refused))) << refused;
    }
}

TEST(ClassroomMessagesTest, SettingsFromMainConf) {
    const auto settings = settingsOf(R"(<config>
        <documentsUrl>vemo_client</documentsUrl>
        <classroomBroker> mqtts://broker.school:8883 </classroomBroker>
        <classroomName>room-7</classroomName>
        <classroomRole>teacher</classroomRole>
        <classroomUser>teacher</classroomUser>
        <classroomPassword>s3cret</classroomPassword>
        <classroomCaFile>/etc/school/ca.pem</classroomCaFile>
    </config>)");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->broker.host, "broker.school");
    EXPECT_TRUE(settings->broker.tls);
    EXPECT_EQ(settings->classroom, "room-7");
    EXPECT_EQ(settings->role, ClassroomRole::Teacher);
    EXPECT_EQ(settings->password, "s3cret");
    EXPECT_EQ(settings->caFile, "/etc/school/ca.pem");

    platform::testing::LogCapture log;
    const std::string valid = "<classroomBroker>mqtt://b</classroomBroker><classroomUser>u</classroomUser>"
                              "<classroomPassword>s3cret</classroomPassword>";
    for (const std::string& refused : {
             "<config>" + valid + "<classroomName>a/b</classroomName><classroomRole>student</classroomRole></config>",
             "<config>" + valid + "<classroomName>a#</classroomName><classroomRole>student</classroomRole></config>",
             "<config>" + valid + "<classroomName>a</classroomName><classroomRole>admin</classroomRole></config>",
             "<config>" + valid + "<classroomRole>student</classroomRole></config>",
             std::string("<config><classroomName>a</classroomName><classroomRole>student</classroomRole></config>"),
             std::string("<config"),
         }) {
        EXPECT_FALSE(settingsOf(refused)) << refused;
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

}  // namespace
}  // namespace classroom
