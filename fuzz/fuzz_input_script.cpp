// The timed input script format on any text, with program verbs of every argument form:
// a script is refused with an Error or read into commands in the order of its lines, which
// a player then plays against a headless stage on the manual clock (no file is written).
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Stage.h"
#include "platform/host/InputScript.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/testing/HeadlessStage.h"

namespace {

using platform::InputScript;

const InputScript::Verbs& programVerbs() {
    using Arguments = InputScript::VerbForm::Arguments;
    static const InputScript::Verbs verbs = {
        {"getdata", {Arguments::None, "getdata", nullptr}},
        {"setsize", {Arguments::TwoNumbers, "setsize W H",
                     [](const InputScript::Command& c) {
                         if (c.x <= 0 || c.y <= 0) throw platform::Error("setsize needs a size above 0");
                     }}},
        {"role", {Arguments::OptionalWord, "role [WORD]", nullptr}},
        {"update", {Arguments::Text, "update HEX", nullptr}},
    };
    return verbs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    InputScript script;
    try {
        script = InputScript::parse(fuzzing::textOf(data, size), programVerbs());
    } catch (const platform::Error&) {
        return 0;
    }
    std::int64_t latest = 0;
    int line = 0;
    for (const auto& command : script.commands()) {
        fuzzing::require(command.atMs >= 0, "no command before the start");
        fuzzing::require(!command.verb.empty() && command.line > line, "each command has its verb and line, in order");
        latest = std::max(latest, command.atMs);
        line = command.line;
    }
    fuzzing::require(script.endMs() == latest, "the script ends with its latest command");
    // Played only when short enough to run in a moment: the times are the script's own.
    if (script.endMs() > 60'000) return 0;
    // One stage, on the manual clock, for the whole run.
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(320, 240);
    platform::ScriptPlayer player(stage.stage(), "fuzz");
    player.setScreenshotWriter([](const std::string&) {});
    player.setDumpWriter([](const std::string&) {});
    for (const auto& [verb, form] : programVerbs()) player.on(verb, [](const InputScript::Command&) {});
    player.schedule(script);
    stage.advance(script.endMs() + 1);
    return 0;
}
