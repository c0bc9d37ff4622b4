/*
 * Each action becomes direct calls on the input dispatcher of the stage. Presses and releases of
 * the pointer go through move() first, so the dispatcher hears of the new position before the
 * button changes; touches carry their own id and point instead. Nothing is stored here between
 * calls.
 */
#include "platform/testing/InputInjector.h"

#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"

namespace platform::testing {

void InputInjector::move(double x, double y) { stage_.input().pointerMove(x, y); }

void InputInjector::press(double x, double y) {
    move(x, y);
    stage_.input().pointerDown(x, y);
}

void InputInjector::release(double x, double y) {
    move(x, y);
    stage_.input().pointerUp(x, y);
}

void InputInjector::click(double x, double y) {
    move(x, y);
    stage_.input().pointerDown(x, y);
    stage_.input().pointerUp(x, y);
}

// The start is read once, before the first move, so every step is a fraction of the same line.
// From (0, 0) to (10, 20) in 4 steps: (2.5, 5), (5, 10), (7.5, 15), (10, 20). A count below 1
// becomes a single move to the target.
void InputInjector::moveInSteps(double x, double y, int steps) {
    Point from = stage_.input().pointerPosition();
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        move(from.x + (x - from.x) * t, from.y + (y - from.y) * t);
    }
}

void InputInjector::touchBegin(int id, double x, double y) { stage_.input().touchBegin(id, x, y); }
void InputInjector::touchMove(int id, double x, double y) { stage_.input().touchMove(id, x, y); }
void InputInjector::touchEnd(int id, double x, double y) { stage_.input().touchEnd(id, x, y); }

void InputInjector::tap(int id, double x, double y) {
    touchBegin(id, x, y);
    touchEnd(id, x, y);
}

void InputInjector::key(std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers) {
    stage_.input().keyDown(keyCode, charCode, modifiers);
    stage_.input().keyUp(keyCode, charCode, modifiers);
}

void InputInjector::type(std::string_view utf8) { stage_.input().textInput(utf8); }

}  // namespace platform::testing
