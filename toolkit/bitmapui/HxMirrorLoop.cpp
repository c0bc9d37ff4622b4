/*
 * Turns one skin image into the pieces of a bar, an end cap and a middle, cut along x or y. A skin
 * comes in through init, which starts a lookup that ends in onSkin; there an atlas entry may
 * replace the requested mode and cut before makeResource slices the pixels and SkinPieces installs
 * them. The schema feeds a layout element's attributes into the same init, and clone uses it
 * again.
 */
#include "toolkit/bitmapui/HxMirrorLoop.h"

#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/util/UiData.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using platform::Value;

HxMirrorLoop::HxMirrorLoop(std::optional<ResourceList> resource, std::uint32_t cutSize, std::uint32_t workmode) {
    workMode_ = workmode;
    cutSize_ = cutSize;
    if (resource) setup(std::move(*resource));
}

const ComponentSchema& HxMirrorLoop::classSchema() {
    using L = HxMirrorLoop;
    static const auto schema =
        ComponentSchemaOf<HxMirrorLoop>("HxMirrorLoop", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxMirrorLoop>(); })
            .getter("workMode", [](const L& l) { return l.workMode_; })
            .method("init", [](L& l, const platform::ValueList& a) {
                const auto n = [&](std::size_t i) { return i < a.size() ? static_cast<std::uint32_t>(a[i].toNumber()) : 0u; };
                l.init(a.empty() ? "" : a[0].toString(), n(1), n(2), a.size() > 3 ? a[3].toString() : "");
            })
            .editorField("$cutSize", &HxMirrorLoop::cutSize_)
            .editorProperty("$respath", [](const L& l) { return l.respath_; }, [](L& l, const Value& v) { l.respath_ = v.toString(); })
            .editorProperty("$nameString", [](const L& l) { return l.nameString_; },
                            [](L& l, const Value& v) { l.nameString_ = v.toString(); })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding)
            .attribute("file", AttributeKind::Text, [](const L& l) { return l.data.toString(); }, 2, &L::data)
            .recordKey("skinId", AttributeKind::Text, &L::data)
            .size(1)
            .attributes(3,
                        {{"workmode", AttributeKind::Int32, &L::workMode_}, {"cutsize", AttributeKind::Int32, &L::cutSize_}},
                        [](L& l, const platform::ValueList& v, const LayoutContext& c) {
                            // The values follow the attribute list, workmode first, while init
                            // takes the cut first, hence v[1] before v[0]. The file was read at
                            // step 2, so data is filled by now.
                            l.init(c.projPath + l.data.toString(), AttributeText::uint32(v[1]), AttributeText::uint32(v[0]), c.nameString);
                        });
    return schema;
}

std::optional<HxComponent::ResourceList> HxMirrorLoop::makeResource(const platform::PixelBuffer& b,
                                                                    std::uint32_t mirrosize, std::uint32_t workmode) {
    checkMode(workmode);
    const int W = b.width(), H = b.height();
    const std::uint32_t extent = workmode == XLOOP ? std::uint32_t(W) : std::uint32_t(H);
    // A cut as long as the side would leave no middle. In XLOOP an image 100 wide with a cut of 30
    // gives a cap of 30 and a middle of 70; a cut of 100 gives no pieces.
    if (mirrosize == 0 || mirrosize >= extent) return std::nullopt;
    const int m = static_cast<int>(mirrosize);
    if (workmode == XLOOP) return ResourceList{SkinPieces::cut(b, 0, 0, m, H), SkinPieces::cut(b, m, 0, W - m, H)};
    return ResourceList{SkinPieces::cut(b, 0, 0, W, m), SkinPieces::cut(b, 0, m, W, H - m)};
}

void HxMirrorLoop::init(const std::string& file, std::uint32_t cutsize, std::uint32_t workMode,
                        const std::string& nameString) {
    recordSkin(file, nameString);
    // Stored before the lookup because onSkin reads both; they stand as given when the skin has no
    // atlas entry.
    cutSize_ = cutsize;
    workMode_ = workMode;
    SkinLookup::find(*this, file, nameString, {}, &HxMirrorLoop::onSkin);
}

void HxMirrorLoop::onSkin(const SkinLookup::Skin& skin) {
    if (const auto& entry = skin.atlasEntry) {  // a cut across y makes a vertical bar
        const auto& cuts = entry->data;
        // Cuts of {12, 0} give XLOOP with 12, and {0, 8} give YLOOP with 8; when both are set, the
        // y cut wins. With both 0 the cut is 0 and the check below rejects the skin.
        workMode_ = cuts[1] == 0 ? XLOOP : YLOOP;
        cutSize_ = static_cast<std::uint32_t>(cuts[1] == 0 ? cuts[0] : cuts[1]);
    }
    if (!skin.pixels || skin.pixels->released() || cutSize_ == 0) {
        platform::trace("[HxMirrorLoop] 无效的素材设置");
        return;
    }
    SkinPieces::install(*this, makeResource(*skin.pixels, cutSize_, workMode_));
}

void HxMirrorLoop::draw() {
    if (resource_ && !resource_->empty()) drawBar((*resource_)[0], true, true);
}

std::shared_ptr<HxComponent> HxMirrorLoop::clone() const {
    auto copy = std::make_shared<HxMirrorLoop>();
    // The copy looks its skin up again from the recorded path and name, using the mode and cut now
    // in force, which may have come from the atlas entry.
    copy->init(respath_, cutSize_, workMode_, nameString_);
    copy->setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    return copy;
}

}  // namespace halvern::bitmapui
