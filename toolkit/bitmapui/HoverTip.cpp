/*
 * Splits a tip written as "[title]body" and passes both parts to the tip displayer that all
 * components share; show takes the string by reference because a malformed tip is emptied in the
 * caller's own variable.
 */
#include "toolkit/bitmapui/HoverTip.h"

#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/ui/ITipDisplayer.h"

namespace halvern::bitmapui {

void HoverTip::show(std::string& tip) {
    const auto& displayer = HxComponent::tipDisplayer();
    if (!displayer || tip.empty()) return;
    if (tip.front() != '[') {
        displayer->setTipMsg("", tip);
        return;
    }
    const std::size_t close = tip.find(']');
    if (close == std::string::npos) {
        tip.clear();
        return;
    }
    displayer->setTipMsg(tip.substr(1, close - 1), tip.substr(close + 1));
}

void HoverTip::close() {
    if (const auto& displayer = HxComponent::tipDisplayer()) displayer->closeTip();
}

}  // namespace halvern::bitmapui
