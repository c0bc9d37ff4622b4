#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class PixelBuffer;
}
namespace halvern::util {
class UiData;
}

namespace halvern::bitmapui {

class HxComponent;

// How a skinned component finds its picture: the path with the project path taken out is
// looked up in the asset atlas under the component's namespace; when the atlas has no such
// entry, the step loader fetches it as a bitmap. The component is held weakly while the
// load runs, so a component dropped meanwhile is neither kept alive nor called.
class SkinLookup {
public:
    struct Skin {
        std::shared_ptr<platform::PixelBuffer> pixels;  // null when the load failed
        std::shared_ptr<util::UiData> atlasEntry;       // the atlas entry, whose cut values replace the layout's
    };
    using Arrived = std::function<void(HxComponent&, const Skin&)>;

    struct Request {
        bool pooled = true;
        // The loader fetches the project path + the relative path; off: the path as given.
        bool underProjectPath = true;
        // Off: the atlas is not consulted, for components whose skins are always files.
        bool atlas = true;
    };

    // The path with the first occurrence of the toolkit's project path removed.
    static std::string relativePath(std::string_view path);

    // Looks the skin up for owner; arrived runs before find returns on an atlas hit or a
    // pooled picture, otherwise from the event loop once the load ends. Returns the relative
    // path, which components record as their source.
    static std::string find(HxComponent& owner, std::string_view path, std::string_view nameString, Request request,
                            Arrived arrived);

    // The same with a member function of the component's class as the handler.
    template <class T>
    static std::string find(T& owner, std::string_view path, std::string_view nameString, Request request,
                            void (T::*arrived)(const Skin&)) {
        return find(static_cast<HxComponent&>(owner), path, nameString, request,
                    [arrived](HxComponent& c, const Skin& skin) { (static_cast<T&>(c).*arrived)(skin); });
    }
};

}  // namespace halvern::bitmapui
