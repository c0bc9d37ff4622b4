/*
 * Checks the messages a classroom exchanges, the settings that start it and the device's stored
 * name, without a broker. The message tests encode a value, decode it again and compare fields,
 * then hand the decoders input that is cut short, contradictory or out of range and expect an
 * empty result. The settings test does the same with configuration text, and also searches the
 * captured log for the password.
 */
#include <gtest/gtest.h>

#include <string>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/ControlMessage.h"
#include "apps/classroom/DeviceIdentity.h"
#include "apps/classroom/NoticeMessage.h"
#include "apps/classroom/PresenceMessage.h"
#include "apps/classroom/SyncAnswer.h"
#include "apps/classroom/SyncRequest.h"
#include "platform/io/ConfigFile.h"
#include "platform/io/Directory.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempDir.h"

namespace classroom {
namespace {

using platform::Bytes;

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// Gives nullopt both when the text does not parse as a configuration and when the settings in it
// are refused, so callers cannot tell the two apart.
std::optional<ClassroomSettings> settingsOf(const std::string& mainConf) {
    const platform::testing::TempDir folder;
    const auto conf =
        platform::ConfigFile::fromText(platform::Directory(folder.path(), platform::Directory::Access::ReadOnly),
                                       "main.conf", mainConf);
    return conf ? ClassroomSettings::from(*conf) : std::nullopt;
}

TEST(ClassroomMessagesTest, BlobMessagesCarryTheirLessonAndNumber) {
    // The session's four bytes all differ, so a swapped byte order would show. The expected bytes
    // are the session, then the sequence, highest byte first, then the blob as it is.
    const BlobMessage blob{0x01020304, 7, {9, 8}};
    EXPECT_EQ(blob.encode(), (Bytes{1, 2, 3, 4, 0, 0, 0, 7, 9, 8}));
    const auto decoded = BlobMessage::decode(blob.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->session, blob.session);
    EXPECT_EQ(decoded->sequence, 7u);
    EXPECT_EQ(decoded->blob, blob.blob);
    // Seven bytes, one short of the eight that session and sequence take.
    EXPECT_FALSE(BlobMessage::decode({1, 2, 3, 4, 0, 0, 0}));
}

TEST(ClassroomMessagesTest, AnswersRoundTripAndRefuseWhatIsCutOrInconsistent) {
    SyncAnswer answer;
    answer.nonce = 77;
    // The parts agree with each other: session 5 here and in the catch-up, and sequence 12 equals
    // base 9 plus the three blobs added below.
    answer.control = ControlMessage{true, "Protractor", 5, 12, "vemo-t", 3000};
    answer.catchUp.session = 5;
    answer.catchUp.base = 9;
    answer.catchUp.snapshot = {0, 0, 0, 1};
    // The empty blob in the middle must keep its place, or blob(2) would not be the three-byte
    // one.
    for (const Bytes& blob : {Bytes{1}, Bytes{}, Bytes{2, 3, 4}}) answer.catchUp.add(blob);
    const auto encoded = answer.encode();
    const auto back = SyncAnswer::decode(encoded);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nonce, 77u);
    EXPECT_EQ(back->control.plugin, "Protractor");
    EXPECT_EQ(back->control.sequence, 12u);
    EXPECT_EQ(back->catchUp.base, 9u);
    EXPECT_EQ(back->catchUp.snapshot, answer.catchUp.snapshot);
    ASSERT_EQ(back->catchUp.blobCount(), 3u);
    EXPECT_EQ(back->catchUp.blob(2), (Bytes{2, 3, 4}));
    // Tries each proper prefix, from no bytes to all but the last, so that cuts inside a field are
    // covered as well as cuts between fields.
    for (std::size_t cut = 0; cut < encoded.size(); ++cut) {
        EXPECT_FALSE(SyncAnswer::decode(Bytes(encoded.begin(), encoded.begin() + std::ptrdiff_t(cut)))) << cut;
    }
    // One byte too many, a different first byte, a catch-up for session 6 under a control message
    // for session 5, and blobs for a lesson that is closed.
    auto trailing = encoded;
    trailing.push_back(0);
    auto otherVersion = encoded;
    otherVersion[0] = 2;
    auto otherLesson = answer;
    otherLesson.catchUp.session = 6;
    auto closedWithBlobs = answer;
    closedWithBlobs.control = ControlMessage{false, "", 0, 0, "vemo-t", 0};
    // Matches the closed control message's session 0, so the refusal does not come from the
    // sessions differing.
    closedWithBlobs.catchUp.session = 0;
    for (const auto& refused : {trailing, otherVersion, otherLesson.encode(), closedWithBlobs.encode()}) {
        EXPECT_FALSE(SyncAnswer::decode(refused));
    }
}

// The catch-up decoder on a message of nothing but empty blobs: the count is bounded, and
// what is kept is the blobs' bytes and one end position each.
TEST(ClassroomMessagesTest, CatchUpsOfManyEmptyBlobsAreBoundedAndKeptCompactly) {
    Bytes message;
    CatchUp many;
    many.session = 1;
    for (int i = 0; i < 5000; ++i) many.add({});
    many.encodeInto(message);
    std::size_t position = 0;
    // 5000 blobs are over the limit of 4096, while the same bytes pass below with a limit of
    // exactly 5000.
    EXPECT_FALSE(CatchUp::decodeFrom(message, position, 4096));
    position = 0;
    const auto within = CatchUp::decodeFrom(message, position, 5000);
    ASSERT_TRUE(within);
    EXPECT_EQ(within->blobCount(), 5000u);
    EXPECT_EQ(within->blobBytes(), 0u);
    // A count far beyond what the message can hold.
    position = 0;
    EXPECT_FALSE(CatchUp::decodeFrom({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, position, 1u << 31));
}

TEST(ClassroomMessagesTest, TextMessagesRoundTrip) {
    const ControlMessage open{true, "Protractor", 42, 7, "vemo-abc", 61000};
    const auto control = ControlMessage::decode(open.encode());
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->open);
    EXPECT_EQ(control->plugin, "Protractor");
    EXPECT_EQ(control->session, 42u);
    EXPECT_EQ(control->sequence, 7u);
    EXPECT_EQ(control->teacher, "vemo-abc");
    EXPECT_EQ(control->upMs, 61000);
    EXPECT_FALSE(ControlMessage::decode(ControlMessage{false, "", 0, 0, "vemo-abc", 0}.encode())->open);
    // The form of older teachers' devices: no sequence, no teacher.
    EXPECT_TRUE(ControlMessage::decode(text(R"({"action":"open","plugin":"Piano","session":3})")));

    const auto gone = PresenceMessage::decode(PresenceMessage{false, "vemo-abc", 5}.encode());
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->present);
    EXPECT_EQ(gone->teacher, "vemo-abc");
    // The line break and the multi-byte characters must survive the JSON text; the next test
    // refuses another control character, U+0007, in a notice.
    const auto notice = NoticeMessage::decode(NoticeMessage{"同学们好\n准备上课", "vemo-abc"}.encode());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "同学们好\n准备上课");
    const auto request = SyncRequest::decode(SyncRequest{9, 42, 3}.encode());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->applied, 3u);
}

TEST(ClassroomMessagesTest, TextMessagesRefuseWhatIsNotTheirs) {
    // Five arrays inside the object make six levels. The brackets are balanced, so the text is
    // well-formed JSON and its nesting is what sets it apart.
    std::string deep = R"({"action":"close","x":)";
    for (int i = 0; i < 5; ++i) deep += "[";
    for (int i = 0; i < 5; ++i) deep += "]";
    deep += "}";
    for (const std::string& refused : {
             // A slash would add a level to an MQTT topic, so names holding one are refused, as is
             // an empty name. Session 4294967296 is 2^32, one more than 32 bits hold; 0, negative
             // and missing sessions fail too. The padded message is over 2100 bytes long.
             std::string(R"({"action":"open","plugin":"../../bin/sh","session":1})"),
             std::string(R"({"action":"open","plugin":"Pro/tractor","session":1})"),
             std::string(R"({"action":"open","plugin":"","session":1})"),
             std::string(R"({"action":"open","plugin":"Protractor"})"),
             std::string(R"({"action":"open","plugin":"Protractor","session":0})"),
             std::string(R"({"action":"open","plugin":"Protractor","session":-3})"),
             std::string(R"({"action":"open","plugin":"Protractor","session":4294967296})"),
             std::string(R"({"action":"open","plugin":"Protractor","session":1,"sequence":"7"})"),
             std::string(R"({"action":"open","plugin":"Protractor","session":1,"teacher":"a/b"})"),
             std::string(R"({"action":"close","teacher":"vemo-t","up":-1})"),
             std::string(R"({"action":"jump","plugin":"Protractor"})"),
             std::string(R"({"plugin":"Protractor"})"),
             deep,
             R"({"action":"close","pad":")" + std::string(2100, 'x') + "\"}",
             std::string(R"(["open"])"),
             std::string("not json"),
         }) {
        EXPECT_FALSE(ControlMessage::decode(text(refused))) << refused;
    }
    for (const char* refused : {R"({"presence":"maybe"})", R"({"presence":"gone","teacher":"#"})", "{}"}) {
        EXPECT_FALSE(PresenceMessage::decode(text(refused))) << refused;
    }
    // Refused are an empty text, a control character, 201 letters, a lone surrogate, which has no
    // valid UTF-8 form, and a number in place of a string.
    for (const std::string& refused : {std::string(R"({"notice":""})"), std::string(R"({"notice":"a\u0007"})"),
                                       R"({"notice":")" + std::string(201, 'a') + "\"}",
                                       std::string(R"({"notice":"\ud800"})"), std::string(R"({"notice":7})")}) {
        EXPECT_FALSE(NoticeMessage::decode(text(refused))) << refused;
    }
    for (const char* refused : {R"({"nonce":0,"session":1,"applied":1})", R"({"nonce":1,"session":1})",
                                R"({"nonce":1,"session":1,"applied":1.5})"}) {
        EXPECT_FALSE(SyncRequest::decode(text(refused))) << refused;
    }
}

TEST(ClassroomMessagesTest, SettingsFromMainConf) {
    // The broker list mixes a comma, a line break and spaces as separators. The third entry has no
    // port and is expected to get 8883, the usual one for MQTT over TLS.
    const auto settings = settingsOf(R"(<config>
        <documentsUrl>vemo_client</documentsUrl>
        <classroomBroker> mqtts://node1.school:8883, mqtts://node2.school:8883
                          mqtts://node3.school </classroomBroker>
        <classroomName>room-7</classroomName>
        <classroomRole>teacher</classroomRole>
        <classroomUser>teacher</classroomUser>
        <classroomPassword>s3cret</classroomPassword>
        <classroomCaFile>/etc/school/ca.pem</classroomCaFile>
    </config>)");
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->brokers.size(), 3u);
    EXPECT_EQ(settings->brokers[1].host, "node2.school");
    EXPECT_EQ(settings->brokers[2].port, 8883);
    EXPECT_TRUE(settings->brokers[0].tls);
    EXPECT_EQ(settings->classroom, "room-7");
    EXPECT_EQ(settings->role, ClassroomRole::Teacher);
    EXPECT_EQ(settings->password, "s3cret");
    EXPECT_EQ(settings->caFile, "/etc/school/ca.pem");
    const auto options = settings->clientOptions("vemo-0123");
    EXPECT_EQ(options.clientId, "vemo-0123");
    EXPECT_TRUE(options.cleanSession);

    // Starts after the accepted configuration, so the lines searched at the end come from the
    // refused ones.
    platform::testing::LogCapture log;
    const std::string account = "<classroomUser>u</classroomUser><classroomPassword>s3cret</classroomPassword>";
    const auto conf = [&](const std::string& broker, const std::string& rest) {
        return "<config><classroomBroker>" + broker + "</classroomBroker>" + account + rest + "</config>";
    };
    const std::string student = "<classroomName>a</classroomName><classroomRole>student</classroomRole>";
    for (const std::string& refused : {
             // The slash and # have a meaning in MQTT topics, so they may not appear in a
             // classroom's name. The fifth case mixes plain and TLS brokers, the seventh holds
             // separators only, the eighth has neither broker nor account, and the last is not
             // complete XML.
             conf("mqtt://b", "<classroomName>a/b</classroomName><classroomRole>student</classroomRole>"),
             conf("mqtt://b", "<classroomName>a#</classroomName><classroomRole>student</classroomRole>"),
             conf("mqtt://b", "<classroomName>a</classroomName><classroomRole>admin</classroomRole>"),
             conf("mqtt://b", "<classroomRole>student</classroomRole>"),
             conf("mqtt://a mqtts://b", student),
             conf("mqtt://a ftp://b", student),
             conf(" , ", student),
             std::string("<config><classroomName>a</classroomName><classroomRole>student</classroomRole></config>"),
             std::string("<config"),
         }) {
        EXPECT_FALSE(settingsOf(refused)) << refused;
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// The device's name is made once and kept; a damaged file gets a new one.
TEST(ClassroomMessagesTest, TheDeviceNameIsKeptInTheDocumentsFolder) {
    const platform::testing::TempDir folder;
    const auto documents = platform::Directory::writable(folder.path());
    // The folder is new, so this makes the name; the second load below returning the same one
    // shows that it was stored.
    const auto first = DeviceIdentity::load(documents);
    EXPECT_TRUE(DeviceIdentity::isDeviceName(first));
    EXPECT_LE(first.size(), 23u) << "MQTT 3.1.1 brokers must take it";
    EXPECT_EQ(DeviceIdentity::load(documents), first);
    // The slash, + and # are special in MQTT topics, where the device's name forms a level, so
    // this text must not be taken as a name.
    documents.writeText(DeviceIdentity::fileName, "a/b+#\n");
    const auto remade = DeviceIdentity::load(documents);
    EXPECT_NE(remade, first);
    EXPECT_EQ(DeviceIdentity::load(documents), remade);
}

}  // namespace
}  // namespace classroom
