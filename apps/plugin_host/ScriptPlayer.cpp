/*
 * Turns each command of a script into a timer on the event loop and, when it fires, into a call on
 * the view or on the input of its stage. run() chooses by verb and hands pointer and touch verbs
 * on to pointer(). Answers go to the output stream. A refused update or an unwritable file does
 * not stop the commands after it, but the file leaves failed_ set for good.
 */
#include "ScriptPlayer.h"

#include <iostream>

#include "HexText.h"
#include "HostView.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"

namespace plugin_host {
namespace {

using Verb = HostScript::Verb;

// One finger is enough for the scripts' touches.
constexpr int kFinger = 0;

}  // namespace

void ScriptPlayer::schedule(const HostScript& script) {
    platform::EventLoop& loop = platform::EventLoop::get();
    for (const HostScript::Command& command : script.commands()) {
        // Command times are points on the loop's clock, while a timeout is a delay: a command for
        // 500 scheduled at 120 waits 380, and one already past waits 0. The callback holds its own
        // copy of the command, so the script may go after scheduling, but the player may not.
        loop.setTimeout(std::max<std::int64_t>(0, command.atMs - loop.now()), [this, command] { run(command); });
    }
}

void ScriptPlayer::run(const HostScript::Command& command) {
    switch (command.verb) {
    case Verb::GetData:
        getData();
        break;
    case Verb::Update:
        update(command.bytes);
        break;
    case Verb::SetSize:
        view_.setSize(command.x, command.y);
        break;
    case Verb::Key:
        // Down and up follow at once, so a script cannot hold a key.
        view_.stage().input().keyDown(command.keyCode);
        view_.stage().input().keyUp(command.keyCode);
        break;
    case Verb::Screenshot:
    case Verb::Dump:
        writeFile(command);
        break;
    default:
        // Verbs without a case above are tried in pointer(), which ignores those it does not know.
        // A new verb therefore needs a case in one of the two, or it does nothing.
        pointer(command);
        break;
    }
}

void ScriptPlayer::pointer(const HostScript::Command& command) {
    // The coordinates are those of the stage the view shows; a pair view passes them on to the
    // copy they fall on.
    platform::InputDispatcher& input = view_.stage().input();
    switch (command.verb) {
    case Verb::Press:
        input.pointerDown(command.x, command.y);
        break;
    case Verb::Release:
        input.pointerUp(command.x, command.y);
        break;
    case Verb::Move:
        input.pointerMove(command.x, command.y);
        break;
    case Verb::Click:
        // Both halves are sent at the same point with no loop time between them.
        input.pointerDown(command.x, command.y);
        input.pointerUp(command.x, command.y);
        break;
    case Verb::TouchBegin:
        input.touchBegin(kFinger, command.x, command.y);
        break;
    case Verb::TouchEnd:
        input.touchEnd(kFinger, command.x, command.y);
        break;
    default:
        break;
    }
}

void ScriptPlayer::getData() {
    const auto blob = view_.collect();
    // std::endl flushes, so a program reading the output gets the line as soon as the command has
    // run.
    out_ << "getdata " << (blob ? toHex(*blob) : "null") << std::endl;
}

void ScriptPlayer::update(const platform::Bytes& blob) {
    // A refusal is an answer the script may want to see, so it is printed and leaves failed_
    // alone.
    try {
        view_.deliver(blob);
    } catch (const platform::Error& e) {
        out_ << "update-failed " << e.what() << std::endl;
    }
}

void ScriptPlayer::writeFile(const HostScript::Command& command) {
    try {
        // run() sends only the two file verbs here, so whatever is not a screenshot is a dump.
        if (command.verb == Verb::Screenshot) view_.writeScreenshot(command.path);
        else view_.writeDump(command.path);
    } catch (const platform::Error& e) {
        platform::trace("[plugin-host] script line " + std::to_string(command.line) + ": " + e.what());
        std::cerr << "plugin-host: script line " << command.line << ": " << e.what() << "\n";
        failed_ = true;
    }
}

}  // namespace plugin_host
