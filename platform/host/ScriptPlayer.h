#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/host/InputScript.h"

namespace platform {

class Stage;

// Plays an input script on the event loop: each command is scheduled for its time; input
// goes to the stage's dispatcher, screenshots and dumps are written as the program says,
// and the program's own verbs go to its handlers.
class ScriptPlayer {
public:
    using Handler = std::function<void(const InputScript::Command&)>;
    using FileWriter = std::function<void(const std::string& path)>;

    // program names the player in its messages ("plugin-host"). Screenshots are the
    // stage rendered as PNG and dumps its tree, until the program sets its own writers.
    ScriptPlayer(Stage& stage, std::string program);
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    void on(const std::string& verb, Handler handler) { handlers_[verb] = std::move(handler); }
    void setScreenshotWriter(FileWriter writer) { screenshot_ = std::move(writer); }
    void setDumpWriter(FileWriter writer) { dump_ = std::move(writer); }

    // The player must live until the loop has run the last command.
    void schedule(const InputScript& script);
    void run(const InputScript::Command& command);

    // A screenshot or dump could not be written (each failure is reported on the log).
    bool failed() const { return failed_; }

private:
    bool input(const InputScript::Command& command);
    void writeFile(const InputScript::Command& command, const FileWriter& writer);

    Stage& stage_;
    std::string program_;
    std::map<std::string, Handler, std::less<>> handlers_;
    FileWriter screenshot_;
    FileWriter dump_;
    bool failed_ = false;
};

}  // namespace platform
