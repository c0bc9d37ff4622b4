#include <gtest/gtest.h>

#include <fstream>

#include "MidiFileWriter.h"
#include "platform/core/EventLoop.h"
#include "platform/host/ModuleLoader.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"
#include "plugin_sdk/BlobReader.h"
#include "plugin_sdk/IPluginSDK.h"

namespace plugins::piano {
namespace {

using platform::testing::ChildProcess;

// keylink relaying into the piano's real module file in the teacher's role; the key
// events come back out of the module as its blob.
class KeylinkIntoPianoTest : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> startKeylink(std::vector<std::string> arguments, ChildProcess::Options options = {}) {
        arguments.insert(arguments.begin(), {KEYLINK, "--listen-port", std::to_string(port_)});
        auto keylink = std::make_unique<ChildProcess>(arguments, options);
        EXPECT_TRUE(platform::testing::waitUntilListening(port_)) << keylink->errors();
        return keylink;
    }

    // The piano in the teacher's role, connected to keylink; the key numbers and states it
    // recorded once `count` records have arrived.
    std::vector<std::pair<int, int>> playedKeys(std::size_t count) {
        auto root = platform::ModuleLoader::loadFile(PIANO_MODULE);
        auto piano = std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root);
        EXPECT_TRUE(piano);
        if (!piano) return {};
        root->set("keyLinkPort", port_);
        piano->setupTeach();
        std::vector<std::pair<int, int>> keys;
        platform::EventLoop::get().runUntil(
            [&] {
                const auto blob = piano->getData();
                if (blob && !blob->empty()) {
                    plugin_sdk::BlobReader reader(*blob);
                    const std::int32_t records = reader.readInt();
                    for (std::int32_t i = 0; i < records; ++i) {
                        const int key = reader.readInt(), time = reader.readInt(), state = reader.readInt();
                        for (int skip = 0; skip < 3; ++skip) reader.readInt();
                        (void)time;
                        keys.emplace_back(key, state);
                    }
                }
                return keys.size() >= count;
            },
            20000);
        return keys;
    }

    platform::testing::HeadlessStage stage_;
    int port_ = platform::testing::freeLoopbackPort();
    platform::testing::TempDir dir_;
};

TEST_F(KeylinkIntoPianoTest, AMidiFilePlaysThePianosKeys) {
    keylink::MidiFileWriter writer;
    writer.addNote(60, 0, 0.3);  // middle C: the piano's key 40
    writer.addNote(64, 0.4, 0.3);
    writer.save(dir_.file("two.mid"));
    auto keylink = startKeylink({"--play", dir_.file("two.mid").string(), "--tempo", "4"});
    EXPECT_EQ(playedKeys(4), (std::vector<std::pair<int, int>>{{40, 1}, {40, 0}, {44, 1}, {44, 0}}));
    EXPECT_EQ(keylink->waitForExit(), 0) << keylink->errors();
}

TEST_F(KeylinkIntoPianoTest, TypedLinesPlayThePianosKeys) {
    std::ofstream(dir_.file("typed.txt")) << "144,21,90\n144,60,100\n128,60,0\n";
    ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    auto keylink = startKeylink({"--stdin", "--transpose", "0"}, options);
    // Note 21 would be key -22: the piano ignores it, so the first record is note 60's.
    EXPECT_EQ(playedKeys(2), (std::vector<std::pair<int, int>>{{17, 1}, {17, 0}}));
    EXPECT_EQ(keylink->waitForExit(), 0) << keylink->errors();
}

}  // namespace
}  // namespace plugins::piano
