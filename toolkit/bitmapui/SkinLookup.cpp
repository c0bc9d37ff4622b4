/*
 * Resolves a component's skin by one of two routes that both end in the same arrived handler. An
 * atlas hit calls it straight away and is the only route that sets atlasEntry; otherwise the
 * handler moves into a callback given to the step loader.
 */
#include "toolkit/bitmapui/SkinLookup.h"

#include "platform/core/Value.h"
#include "platform/display/Bitmap.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/util/UiData.h"

namespace halvern::bitmapui {

std::string SkinLookup::relativePath(std::string_view path) {
    std::string relative(path);
    const std::string& project = HxComponent::projectPath();
    if (project.empty()) return relative;
    // Only the first match goes, wherever it stands: with project path "a/", "a/b/a/c.png" becomes
    // "b/a/c.png" and "x/a/c.png" becomes "x/c.png".
    if (const std::size_t at = relative.find(project); at != std::string::npos) relative.erase(at, project.size());
    return relative;
}

std::string SkinLookup::find(HxComponent& owner, std::string_view path, std::string_view nameString, Request request,
                             Arrived arrived) {
    const std::string relative = relativePath(path);
    if (const auto entry = request.atlas ? manager::UiResource::me().getUiData(relative, nameString) : nullptr) {
        arrived(owner, Skin{entry->bitmapData, entry});
        return relative;
    }
    const std::string address = request.underProjectPath ? HxComponent::projectPath() + relative : std::string(path);
    const std::weak_ptr<platform::Object> weakOwner = owner.weak_from_this();
    const platform::Value callback([weakOwner, arrived = std::move(arrived)](const platform::ValueList& args) {
        const auto component = std::static_pointer_cast<HxComponent>(weakOwner.lock());
        if (!component) return;
        Skin skin;
        if (!args.empty())
            if (const auto view = args[0].as<platform::Bitmap>()) skin.pixels = view->bitmapData();
        // Runs even when the arguments hold no bitmap; pixels is then null, so the handler has to
        // test it.
        arrived(*component, skin);
    });
    net::StepLoader::me().addLoad(address, callback, request.pooled, net::StepLoader::TYPE_BITMAP);
    return relative;
}

}  // namespace halvern::bitmapui
