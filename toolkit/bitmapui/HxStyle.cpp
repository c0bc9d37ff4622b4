#include "toolkit/bitmapui/HxStyle.h"

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/display/Bitmap.h"
#include "toolkit/loader/ResourceCenter.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui {

std::uint32_t HxStyle::default_lable_color = 0xFFFFFF;
std::int32_t HxStyle::default_btn_lable_border = -1;
std::uint32_t HxStyle::default_btn_lable_size = 12;
bool HxStyle::default_btn_lable_bold = false;
std::int32_t HxStyle::default_text_bg = -1;
std::int32_t HxStyle::default_text_border_input_lt = -1;
std::int32_t HxStyle::default_text_border_input_rb = -1;
std::int32_t HxStyle::default_text_input_bg = -1;
std::int32_t HxStyle::default_hover_bg = 0x333333;
std::int32_t HxStyle::default_list_minwidth = 120;
bool HxStyle::autoRelease = false;

namespace {

struct StyleState {
    std::string textFont;
    std::function<void(std::uint32_t)> onProgress;
    std::function<void()> onError;
    platform::ListenerId progressListener = 0;
    std::weak_ptr<platform::EventDispatcher> progressSource;
};

StyleState& styleState() {
    static StyleState s;
    return s;
}

void onAtlasFile(const platform::Value& result) {
    StyleState& s = styleState();
    if (result.isNull()) {
        // At most once per initUI: both callbacks are forgotten.
        const auto onError = std::move(s.onError);
        s.onError = nullptr;
        s.onProgress = nullptr;
        if (onError) onError();
        return;
    }
    if (const auto view = result.as<platform::Bitmap>()) {
        manager::UiResource::me().bitmapdata(view->bitmapData());
        return;
    }
    manager::UiResource::me().conf(result.toString());
}

}  // namespace

void HxStyle::resetDefaults() {
    default_lable_color = 0xFFFFFF;
    default_btn_lable_border = -1;
    default_btn_lable_size = 12;
    default_btn_lable_bold = false;
    default_text_bg = -1;
    default_text_border_input_lt = -1;
    default_text_border_input_rb = -1;
    default_text_input_bg = -1;
    default_hover_bg = 0x333333;
    default_list_minwidth = 120;
    autoRelease = false;
    styleState().textFont.clear();
}

std::string HxStyle::default_text_font() {
    const std::string& font = styleState().textFont;
    if (!font.empty()) return font;
    return net::StepLoader::os() == net::StepLoader::OS_WIN ? "微软雅黑" : "华文黑体";
}

void HxStyle::set_default_text_font(std::string font) { styleState().textFont = std::move(font); }

void HxStyle::initUI(const std::string& src, platform::Value onReady, std::function<void(std::uint32_t)> onProgress,
                     std::function<void()> onError) {
    StyleState& s = styleState();
    s.onProgress = std::move(onProgress);
    s.onError = std::move(onError);
    manager::UiResource::me().ready(std::move(onReady));

    loader::ResourceCenter& center = loader::ResourceCenter::me();
    // One subscription, whatever the number of initUI calls.
    if (const auto old = s.progressSource.lock(); old && s.progressListener != 0) old->removeEventListener(s.progressListener);
    s.progressSource = center.dispatcher();
    s.progressListener = center.dispatcher()->addEventListener("change", [](platform::Event&) {
        StyleState& state = styleState();
        if (state.onProgress) state.onProgress(loader::ResourceCenter::me().per());
    });

    const platform::Value handler([](const platform::ValueList& args) { onAtlasFile(args.empty() ? platform::Value() : args[0]); });
    center.addLoadUIRes(src + ".xml", handler, true, net::StepLoader::TYPE_STRING);
    center.addLoadUIRes(src + ".png", handler, true, net::StepLoader::TYPE_BITMAP);
    center.startLoad();
}

}  // namespace halvern::bitmapui
