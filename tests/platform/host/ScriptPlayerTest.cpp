// The timed input script every program plays: its parsing and its playing on the manual
// clock.
#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/host/InputScript.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

using Arguments = InputScript::VerbForm::Arguments;

// Each entry gives the arguments to parse, the form shown in error messages and, if wanted, a
// check that runs while parsing. The check for setsize throws without a line number; the parser
// puts that in front.
const InputScript::Verbs programVerbs = {
    {"getdata", {Arguments::None, "getdata", {}}},
    {"setsize", {Arguments::TwoNumbers, "setsize W H",
                 [](const InputScript::Command& c) {
                     if (c.x < 0) throw Error("no negative sizes");
                 }}},
};

TEST(InputScriptTest, ReadsTheCommonAndTheProgramsVerbs) {
    const InputScript script = InputScript::parse(
        "# comment\n\nat 10 click 1.5 2\nat 20 type  hello  world \nat 20 key 65\nat 30 screenshot out dir/a b.png\n"
        "at 40 setsize 30 40\nat 5 getdata\n",
        programVerbs);
    ASSERT_EQ(script.commands().size(), 6u);
    EXPECT_EQ(script.commands()[0].verb, "click");
    EXPECT_DOUBLE_EQ(script.commands()[0].x, 1.5);
    // The comment and the empty line give no command but still count as lines.
    EXPECT_EQ(script.commands()[0].line, 3);
    // Spaces around the text are dropped, those inside it are kept.
    EXPECT_EQ(script.commands()[1].text, "hello  world");
    EXPECT_EQ(script.commands()[2].keyCode, 65u);
    EXPECT_EQ(script.commands()[3].text, "out dir/a b.png");
    EXPECT_DOUBLE_EQ(script.commands()[4].y, 40);
    // The end is the latest time, not that of the last line, which is at 5. Commands keep the
    // order of the file.
    EXPECT_EQ(script.endMs(), 40);
}

TEST(InputScriptTest, NamesTheLineAndWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"click 1 2", "line 1: expected 'at MS COMMAND'"},
        {"at -4 click 1 2", "line 1: '-4' is not a time in milliseconds"},
        {"at 0 jump 1 2", "line 1: unknown command 'jump'"},
        {"\nat 0 click 1", "line 2: expected 'X Y'"},
        {"at 0 move 1 up", "line 1: 'up' is not a number"},
        {"at 0 key A", "line 1: 'A' is not a key code"},
        {"at 0 type", "line 1: expected 'type TEXT'"},
        {"at 0 getdata now", "line 1: expected 'getdata'"},
        {"at 0 setsize -1 3", "line 1: no negative sizes"},
    };
    for (const auto& [text, message] : cases) {
        try {
            InputScript::parse(text, programVerbs);
            // Reached only when parse returns normally, so a case that is wrongly accepted fails
            // instead of passing unnoticed.
            ADD_FAILURE() << "no error for " << text;
        } catch (const Error& e) {
            // The whole message is compared, including the line number, which the case with a
            // leading empty line moves to 2.
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_THROW(InputScript::parse("at 0 getdata"), Error);  // another program's verb
}

class ScriptPlayerTest : public testing::ManualClockTest {};

TEST_F(ScriptPlayerTest, PlaysEachCommandAtItsTime) {
    testing::HeadlessStage headless;
    Stage& stage = headless.stage();
    auto target = std::make_shared<DrawingContainer>();
    // The filled square is what makes the target clickable: 5,5 lies within its 50 by 50, 90,90
    // does not.
    target->graphics().beginFill(0xFF0000);
    target->graphics().drawRect(0, 0, 50, 50);
    target->graphics().endFill();
    stage.addChild(target);
    std::vector<std::int64_t> clicks;
    // Notes the manual clock's time, which shows when the click was played.
    target->addEventListener(PointerEvent::CLICK, [&](Event&) { clicks.push_back(now()); });

    ScriptPlayer player(stage, "test");
    std::vector<std::string> ran;
    player.on("getdata", [&](const InputScript::Command& c) { ran.push_back("getdata@" + std::to_string(c.atMs)); });
    // The writer fails on purpose. The error must not escape from advance but be remembered, so
    // that failed() is true at the end.
    player.setScreenshotWriter([](const std::string&) { throw Error("disk full"); });
    auto field = std::make_shared<TextField>();
    field->setMode(TextFieldMode::Input);
    // Moved right of both clicks, so the field cannot catch them; it has the focus because typed
    // text goes there.
    field->setX(100);
    stage.addChild(field);
    stage.setFocus(field.get());
    player.schedule(InputScript::parse(
        "at 5 type hello  world\nat 10 click 5 5\nat 20 click 90 90\nat 30 getdata\nat 40 screenshot x.png\n",
        programVerbs));
    // At 25 both clicks have been played and only the first hit the target, while getdata at 30 is
    // still to come.
    advance(25);
    EXPECT_EQ(clicks, std::vector<std::int64_t>{10});
    EXPECT_TRUE(ran.empty());
    advance(25);
    EXPECT_EQ(ran, std::vector<std::string>{"getdata@30"});
    EXPECT_EQ(field->text(), "hello  world");
    EXPECT_TRUE(player.failed());
}

}  // namespace
}  // namespace platform
