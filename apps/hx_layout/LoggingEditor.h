#pragma once

#include "toolkit/bitmapui/IHxEditor.h"

namespace hx_layout {

// A stand-in for the layout editor: logs every component the reader hands to it.
class LoggingEditor : public halvern::bitmapui::IHxEditor {
public:
    void configListener(const std::shared_ptr<halvern::bitmapui::HxComponent>& target) override;
    void unconfigListener(const std::shared_ptr<halvern::bitmapui::HxComponent>& target) override;
};

}  // namespace hx_layout
