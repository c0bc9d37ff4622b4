#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class Stage;
}

namespace platform::testing {

// Plays user input into a stage's InputDispatcher, in stage coordinates.
class InputInjector {
public:
    explicit InputInjector(Stage& stage) : stage_(stage) {}

    void move(double x, double y);
    void press(double x, double y);    // at that point, after a move there
    void release(double x, double y);  // at that point, after a move there
    void click(double x, double y);    // move, press, release
    // Moves from the current pointer position to x, y in steps equal moves.
    void moveInSteps(double x, double y, int steps);

    void touchBegin(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchEnd(int id, double x, double y);
    void tap(int id, double x, double y);  // begin and end at one point

    // Press and release of one key.
    void key(std::uint32_t keyCode, std::uint32_t charCode = 0, unsigned modifiers = 0);
    void type(std::string_view utf8);

private:
    Stage& stage_;
};

}  // namespace platform::testing
