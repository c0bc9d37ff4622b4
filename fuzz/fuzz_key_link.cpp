// The piano's end of the key link with any bytes, cut into reads where the input says:
// the lines are gathered as the key link client gathers them and played into a teacher's
// piano, on a headless stage and the manual clock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/display/Stage.h"
#include "platform/io/LineBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "plugins/piano/KeyLinkClient.h"
#include "plugins/piano/KeyLinkMessage.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    // No pictures or sounds: what is under test is reading and playing the messages.
    plugins::piano::PianoMedia::setFolder("/nonexistent");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(900, 450);
    static const std::shared_ptr<plugins::piano::PianoPlugin> piano = [] {
        auto teacher = std::make_shared<plugins::piano::PianoPlugin>();
        stage->addChild(teacher);
        return teacher;
    }();
    if (size == 0) return 0;
    // The first byte: how long each read is.
    const std::size_t read = std::size_t(data[0] % 32) + 1;
    std::string_view rest = fuzzing::textOf(data + 1, size - 1);
    platform::LineBuffer lines(plugins::piano::KeyLinkClient::kMaxMessage);
    while (!rest.empty()) {
        for (const auto& line : lines.add(rest.substr(0, read))) {
            fuzzing::require(line.text.size() <= plugins::piano::KeyLinkClient::kMaxMessage, "a line is bounded");
            if (line.cut || line.text.empty()) continue;
            if (const auto message = plugins::piano::KeyLinkMessage::parse(line.text))
                fuzzing::require(message->keyNumber >= 1 && message->keyNumber <= 88, "a key of the piano");
            piano->keyLinkMessage(line.text);
        }
        rest.remove_prefix(std::min(read, rest.size()));
    }
    stage.advance(100);
    (void)piano->getData();
    return 0;
}
