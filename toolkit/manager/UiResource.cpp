/*
 * Builds a lookup table of atlas entries from a configuration text and an image, which may arrive
 * in either order. conf and bitmapdata each store their half and call build, which does nothing
 * until both are there. It then fills the table and notifies the callback given to ready, which
 * should be set first because ready discards any half already stored.
 */
#include "toolkit/manager/UiResource.h"

#include <exception>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/util/UiData.h"

namespace halvern::manager {

UiResource::UiResource() = default;
UiResource::~UiResource() = default;

void UiResource::ready(platform::Value callback) {
    ready_ = std::move(callback);
    conf_.reset();
    resource_.reset();
}

void UiResource::conf(std::string_view text) {
    try {
        auto document = std::make_unique<platform::XmlDocument>(platform::XmlDocument::parse(text));
        platform::XmlElement root = document->root();
        namespace_ = root.attribute("nameString");
        subUIResource_ = root.attribute("subUIResource");
        // Stored last, after parsing has succeeded: a text that fails to parse leaves the previous
        // document in place.
        conf_ = std::move(document);
    } catch (const std::exception& e) {
        platform::trace(std::string("无法处理ui配置文件 ") + e.what());
        return;
    }
    build();
}

void UiResource::bitmapdata(std::shared_ptr<platform::PixelBuffer> image) {
    if (!image) return;
    resource_ = std::move(image);
    build();
}

std::shared_ptr<util::UiData> UiResource::getUiData(std::string_view name, std::string_view nameString) const {
    std::string key;
    key.reserve(nameString.size() + 1 + name.size());
    key.append(nameString).append("_").append(name);
    auto found = lib_.find(key);
    return found == lib_.end() ? nullptr : found->second;
}

void UiResource::build() {
    if (!conf_ || !resource_) return;
    for (const platform::XmlElement& res : conf_->root().children("res")) {
        auto entry = std::make_shared<util::UiData>();
        entry->format(*resource_, res, namespace_);
        // The key must match the one getUiData composes: namespace "main" and path "btn" give
        // "main_btn". A repeated key replaces the entry in the table, while holders of the old one
        // keep it.
        lib_[namespace_ + "_" + res.attribute("path")] = std::move(entry);
    }
    // The callback may start the next atlas: take the pair away first.
    conf_.reset();
    resource_.reset();
    callReady(namespace_, subUIResource_);
}

// The strings are taken by value because the callback may load another configuration, which
// overwrites the members they came from.
void UiResource::callReady(std::string nameString, std::string subUIResource) {
    if (ready_.isNull()) return;
    // A copy, so that a callback calling ready() does not replace the value being called.
    platform::Value callback = ready_;
    try {
        callback.call({nameString, subUIResource});
        return;
    } catch (...) {
        platform::trace("[UiResource] 呼叫素材准备完成操作失败，尝试兼容旧版 " + platform::currentExceptionMessage());
    }
    // Reached when the call with two arguments threw; the callback is tried once more with the
    // name alone.
    try {
        callback.call({nameString});
    } catch (...) {
        platform::trace("[UiResource] 呼叫素材准备完成操作失败 " + platform::currentExceptionMessage());
    }
}

}  // namespace halvern::manager
