/*
 * Shows a bar made of three pieces cut from one bitmap at two positions along the bar's axis. The
 * pieces either come ready cut through the constructor or follow from init, which stores the cuts
 * and the mode and asks SkinLookup for the pixels. onSkin receives the result, lets an atlas entry
 * override the stored numbers, and installs what makeResource cuts. From then on draw works on the
 * installed pieces alone.
 */
#include "toolkit/bitmapui/HxLoop.h"

#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/util/UiData.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using platform::Value;

// The pieces arrive already cut, so the two sizes are only recorded here. workMode_ belongs to a
// base class and therefore cannot stand in an initialiser list.
HxLoop::HxLoop(std::optional<ResourceList> resource, std::uint32_t cutSize1, std::uint32_t cutSize2,
               std::uint32_t workmode) {
    workMode_ = workmode;
    cutSize1_ = cutSize1;
    cutSize2_ = cutSize2;
    if (resource) setup(std::move(*resource));
}

const ComponentSchema& HxLoop::classSchema() {
    using L = HxLoop;
    static const auto schema =
        ComponentSchemaOf<HxLoop>("HxLoop", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxLoop>(); })
            .withoutCommonExport()
            .getter("workMode", [](const L& l) { return l.workMode_; })
            .method("init", [](L& l, const platform::ValueList& a) {
                // Missing arguments read as 0, so a short call still reaches init with defined
                // values.
                const auto n = [&](std::size_t i) { return i < a.size() ? static_cast<std::uint32_t>(a[i].toNumber()) : 0u; };
                l.init(a.empty() ? "" : a[0].toString(), n(1), n(2), n(3), a.size() > 4 ? a[4].toString() : "");
            })
            .editorField("$cutSize1", &HxLoop::cutSize1_)
            .editorField("$cutSize2", &HxLoop::cutSize2_)
            .editorProperty("$respath", [](const L& l) { return l.respath_; }, [](L& l, const Value& v) { l.respath_ = v.toString(); })
            .editorProperty("$nameString", [](const L& l) { return l.nameString_; },
                            [](L& l, const Value& v) { l.nameString_ = v.toString(); })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding); no relative position and no entry animation
            .attribute("file", AttributeKind::Text, [](const L& l) { return l.data.toString(); }, 2, &L::data)
            .recordKey("skinId", AttributeKind::Text, &L::data)
            .commonAttribute("name")
            .size(1)
            .commonAttribute("x")
            .commonAttribute("y")
            .attributes(3,
                        {{"workmode", AttributeKind::Int32, &L::workMode_},
                         {"cutsize1", AttributeKind::Int32, &L::cutSize1_},
                         {"cutsize2", AttributeKind::Int32, &L::cutSize2_}},
                        [](L& l, const platform::ValueList& v, const LayoutContext& c) {
                            // The values come in attribute order, mode first, while init takes the
                            // mode last. The file attribute is read at step 2, so data already
                            // holds the path when this runs at step 3.
                            l.init(c.projPath + l.data.toString(), AttributeText::uint32(v[1]), AttributeText::uint32(v[2]),
                                   AttributeText::uint32(v[0]), c.nameString);
                        });
    return schema;
}

std::optional<HxComponent::ResourceList> HxLoop::makeResource(const platform::PixelBuffer& b, std::uint32_t m1,
                                                              std::uint32_t m2, std::uint32_t workmode) {
    checkMode(workmode);
    const int W = b.width(), H = b.height();
    const std::uint32_t extent = workmode == XLOOP ? std::uint32_t(W) : std::uint32_t(H);
    // Each piece must be at least one pixel long. With an extent of 100, cuts 30 and 70 give
    // lengths 30, 40 and 30; cuts 30 and 100 give no list, as the end piece would be empty.
    if (m1 == 0 || m1 >= m2 || m2 >= extent) return std::nullopt;
    const int a = static_cast<int>(m1), z = static_cast<int>(m2);
    if (workmode == XLOOP)
        return ResourceList{SkinPieces::cut(b, 0, 0, a, H), SkinPieces::cut(b, a, 0, z - a, H),
                            SkinPieces::cut(b, z, 0, W - z, H)};
    return ResourceList{SkinPieces::cut(b, 0, 0, W, a), SkinPieces::cut(b, 0, a, W, z - a),
                        SkinPieces::cut(b, 0, z, W, H - z)};
}

void HxLoop::init(const std::string& file, std::uint32_t cutsize1, std::uint32_t cutsize2, std::uint32_t workMode,
                  const std::string& nameString) {
    // The cuts and mode are stored before the lookup because onSkin falls back on them when the
    // skin has no atlas entry.
    recordSkin(file, nameString);
    cutSize1_ = cutsize1;
    cutSize2_ = cutsize2;
    workMode_ = workMode;
    SkinLookup::find(*this, file, nameString, {}, &HxLoop::onSkin);
}

void HxLoop::onSkin(const SkinLookup::Skin& skin) {
    if (const auto& entry = skin.atlasEntry) {  // cuts across x make a horizontal bar
        const auto& cuts = entry->data;
        // Cuts starting 10, 0, 20, 0 give XLOOP with 10 and 20; 0, 8, 0, 24 give YLOOP with 8 and
        // 24.
        const bool across = cuts[0] > 0;
        workMode_ = across ? XLOOP : YLOOP;
        cutSize1_ = static_cast<std::uint32_t>(across ? cuts[0] : cuts[1]);
        cutSize2_ = static_cast<std::uint32_t>(across ? cuts[2] : cuts[3]);
    }
    // Only two zero cuts stop here; a single zero goes on and is turned down by makeResource.
    // Returning early leaves any pieces installed before untouched.
    if (!skin.pixels || skin.pixels->released() || (cutSize1_ == 0 && cutSize2_ == 0)) {
        platform::trace("[HxLoop] 无效的素材设置");
        return;
    }
    SkinPieces::install(*this, makeResource(*skin.pixels, cutSize1_, cutSize2_, workMode_));
}

void HxLoop::draw() {
    if (resource_ && resource_->size() >= 3) drawBar((*resource_)[2], false, false);
}

// The copy looks its skin up again instead of taking over the pieces. It gets the current cuts and
// mode, which may be those of an atlas entry, and the size with fractions dropped.
std::shared_ptr<HxComponent> HxLoop::clone() const {
    auto copy = std::make_shared<HxLoop>();
    copy->init(respath_, cutSize1_, cutSize2_, workMode_, nameString_);
    copy->setSize(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    return copy;
}

}  // namespace halvern::bitmapui
