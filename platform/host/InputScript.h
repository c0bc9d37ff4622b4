#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A timed input script, one command per line: "at MS VERB ARGUMENTS", run when the clock
// reaches MS (commands due at the same time run in the order of the file). Blank lines
// and lines starting with "#" are skipped. Verbs every program knows:
//   press X Y | release X Y | move X Y | click X Y     pointer, stage coordinates
//   touch-begin X Y | touch-end X Y                     one finger
//   key CODE                                            press and release of a key
//   type TEXT                                           text typed into the focused field
//   screenshot FILE | dump FILE                         the stage as PNG / its tree as JSON
// A program adds its own verbs with the form of their arguments.
class InputScript {
public:
    struct Command {
        std::int64_t atMs = 0;
        std::string verb;
        double x = 0, y = 0;        // positions; a program verb's two numbers
        std::uint32_t keyCode = 0;  // key
        std::string text;           // type, screenshot, dump; a program verb's word or text
        int line = 0;
    };

    // What follows a program's verb.
    struct VerbForm {
        enum class Arguments {
            None,          // nothing
            TwoNumbers,    // x and y
            OptionalWord,  // one word or none, in text
            Text,          // the rest of the line, not empty, in text
        };
        Arguments arguments = Arguments::None;
        std::string usage;  // for messages: "setsize W H"
        // Further checks of the arguments; throws platform::Error with a message.
        std::function<void(const Command&)> check;
    };
    using Verbs = std::map<std::string, VerbForm, std::less<>>;

    // Raises platform::Error naming the line and what is wrong with it.
    static InputScript parse(std::string_view text, const Verbs& programVerbs = {});
    static InputScript load(const std::string& path, const Verbs& programVerbs = {});

    const std::vector<Command>& commands() const { return commands_; }
    // The time of the last command (0 for an empty script).
    std::int64_t endMs() const;

private:
    std::vector<Command> commands_;
};

}  // namespace platform
