/*
 * Keeps the toolkit's style defaults and loads the asset atlas. initUI stores its callbacks in the
 * shared settings, then queues an XML and a PNG file with one common handler, which passes each
 * result to the atlas registry or reports a failure.
 */
#include "toolkit/bitmapui/HxStyle.h"

#include "platform/core/Event.h"
#include "platform/core/NotificationSource.h"
#include "platform/display/Bitmap.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/bitmapui/ToolkitContext.h"
#include "toolkit/loader/ResourceCenter.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui {

namespace {

void onAtlasFile(const platform::Value& result) {
    StyleSettings& s = HxStyle::settings();
    if (result.isNull()) {
        // At most once per initUI: both callbacks are forgotten.
        const auto onError = std::move(s.onAtlasError);
        // Both callbacks are cleared before the error is reported, so an error callback that calls
        // initUI again does not have its new callbacks wiped afterwards.
        s.onAtlasError = nullptr;
        s.onAtlasProgress = nullptr;
        if (onError) onError();
        return;
    }
    // The type of the result tells the two files apart: a bitmap is the atlas image, anything else
    // is taken as the configuration text.
    if (const auto view = result.as<platform::Bitmap>()) {
        manager::UiResource::me().bitmapdata(view->bitmapData());
        return;
    }
    manager::UiResource::me().conf(result.toString());
}

}  // namespace

StyleSettings& HxStyle::settings() { return ToolkitContext::current().style(); }

std::string HxStyle::defaultTextFont() {
    const std::string& font = settings().textFont;
    if (!font.empty()) return font;
    return net::StepLoader::os() == net::StepLoader::OS_WIN ? "微软雅黑" : "华文黑体";
}

void HxStyle::setDefaultTextFont(std::string font) { settings().textFont = std::move(font); }

void HxStyle::initUI(const std::string& src, platform::Value onReady, std::function<void(std::uint32_t)> onProgress,
                     std::function<void()> onError) {
    StyleSettings& s = settings();
    s.onAtlasProgress = std::move(onProgress);
    s.onAtlasError = std::move(onError);
    // Registered before loading starts, so a quick load cannot finish ahead of it.
    manager::UiResource::me().ready(std::move(onReady));

    loader::ResourceCenter& center = loader::ResourceCenter::me();
    // One subscription, whatever the number of initUI calls.
    s.atlasProgress = platform::Subscription(
        center.dispatcher(), center.dispatcher()->addEventListener("change", [](platform::Event&) {
            // Looked up at each notification rather than captured, so the callback of the latest
            // initUI is the one called.
            const StyleSettings& current = settings();
            if (current.onAtlasProgress) current.onAtlasProgress(loader::ResourceCenter::me().per());
        }));

    const platform::Value handler([](const platform::ValueList& args) { onAtlasFile(args.empty() ? platform::Value() : args[0]); });
    center.addLoadUIRes(src + ".xml", handler, true, net::StepLoader::TYPE_STRING);
    center.addLoadUIRes(src + ".png", handler, true, net::StepLoader::TYPE_BITMAP);
    center.startLoad();
}

}  // namespace halvern::bitmapui
