#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace plugin_host {

// A timed script for the host: one command per line, "at MS COMMAND ARGUMENTS", run when
// the manual clock reaches MS (commands due at the same time run in the order of the
// file). Blank lines and lines starting with "#" are skipped. Commands:
//   press X Y | release X Y | move X Y | click X Y     pointer, stage coordinates
//   touch-begin X Y | touch-end X Y                     one finger
//   key CODE                                            press and release of a key
//   getdata                                             print the blob the plug-in hands out
//   update [HEX]                                        hand the bytes to the plug-in
//   setsize W H                                         size the plug-in
//   screenshot FILE | dump FILE                         the stage as PNG / its tree as JSON
class HostScript {
public:
    enum class Verb { Press, Release, Move, Click, TouchBegin, TouchEnd, Key, GetData, Update, SetSize, Screenshot, Dump };

    struct Command {
        std::int64_t atMs = 0;
        Verb verb = Verb::GetData;
        double x = 0, y = 0;        // pointer and touch positions; setsize's width and height
        std::uint32_t keyCode = 0;  // key
        platform::Bytes bytes;      // update
        std::string path;           // screenshot, dump
        int line = 0;
    };

    // Raises platform::Error naming the line and what is wrong with it.
    static HostScript parse(std::string_view text);
    static HostScript load(const std::string& path);

    const std::vector<Command>& commands() const { return commands_; }
    // The time of the last command (0 for an empty script).
    std::int64_t endMs() const;

private:
    std::vector<Command> commands_;
};

}  // namespace plugin_host
