/*
 * Carries out script commands at their times. schedule() sets one timer per command on the event
 * loop, and each timer calls run(), which tries stage input first, then the two file verbs, then
 * the program's handlers. Writers and handlers are looked up when a command runs, so they may
 * still be set after scheduling. A failed file is reported and remembered while the script goes
 * on.
 */
#include "platform/host/ScriptPlayer.h"

#include <algorithm>
#include <iostream>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TreeDump.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/AtomicFile.h"

namespace platform {
namespace {

// One finger is enough for the scripts' touches.
constexpr int kFinger = 0;

}  // namespace

// The default writers keep a reference to the stage, so it must outlive the player.
ScriptPlayer::ScriptPlayer(Stage& stage, std::string program)
    : stage_(stage),
      program_(std::move(program)),
      screenshot_([&stage](const std::string& path) {
          AtomicFile::write(path, ImageCodec::encodePng(*Renderer().renderStage(stage)));
      }),
      dump_([&stage](const std::string& path) { writeTreeDump(stage, path); }) {}

void ScriptPlayer::schedule(const InputScript& script) {
    EventLoop& loop = EventLoop::get();
    // Times count on the loop's clock, not from this call: with now() at 200, a command at 500
    // waits 300 ms and one at 100 gets a delay of 0. The timer copies the command, so the script
    // itself may be destroyed.
    for (const InputScript::Command& command : script.commands())
        loop.setTimeout(std::max<std::int64_t>(0, command.atMs - loop.now()), [this, command] { run(command); });
}

void ScriptPlayer::run(const InputScript::Command& command) {
    if (input(command)) return;
    if (command.verb == "screenshot") return writeFile(command, screenshot_);
    if (command.verb == "dump") return writeFile(command, dump_);
    // A verb without a handler is ignored. Handlers for built-in verbs are not reached, as those
    // return above.
    if (const auto it = handlers_.find(command.verb); it != handlers_.end()) it->second(command);
}

// The verbs that are input to the stage; false for any other.
bool ScriptPlayer::input(const InputScript::Command& c) {
    InputDispatcher& in = stage_.input();
    const std::string& v = c.verb;
    if (v == "press") in.pointerDown(c.x, c.y);
    else if (v == "release") in.pointerUp(c.x, c.y);
    else if (v == "move") in.pointerMove(c.x, c.y);
    else if (v == "click") {
        in.pointerDown(c.x, c.y);
        in.pointerUp(c.x, c.y);
    } else if (v == "touch-begin") in.touchBegin(kFinger, c.x, c.y);
    else if (v == "touch-end") in.touchEnd(kFinger, c.x, c.y);
    else if (v == "key") {
        in.keyDown(c.keyCode);
        in.keyUp(c.keyCode);
    } else if (v == "type") in.textInput(c.text);
    else return false;
    return true;
}

void ScriptPlayer::writeFile(const InputScript::Command& command, const FileWriter& writer) {
    try {
        writer(command.text);
    } catch (const std::exception& e) {
        trace("[" + program_ + "] script line " + std::to_string(command.line) + ": " + e.what());
        std::cerr << program_ << ": script line " << command.line << ": " << e.what() << "\n";
        // Not reset anywhere, so one failure marks the player for the rest of its life.
        failed_ = true;
    }
}

}  // namespace platform
