/*
 * Supplies the sizing behaviour shared by plug-ins and the table through which hosts reach the
 * contract by name. A call by name has its loosely typed arguments converted by the helpers here,
 * then goes to the plug-in's C++ methods, so overrides take effect there too. Both routes to
 * setSize() end in draw(), which settles the stored size before announcing it.
 */
#include "plugin_sdk/PluginComponent.h"

#include "platform/core/Error.h"
#include "platform/core/MemberTable.h"

namespace plugin_sdk {
namespace {

using platform::Value;
using platform::ValueList;

// Keeps "no buffer" apart from an empty one: nullopt becomes a default Value, while a buffer of
// zero bytes is still passed on as bytes.
Value blobOrNull(const std::optional<platform::Bytes>& blob) {
    return blob ? Value(*blob) : Value();
}

const platform::Bytes& blobArgument(const ValueList& args) {
    if (args.empty() || !args[0].isBytes()) throw platform::Error("[PluginComponent] update needs a byte buffer");
    return args[0].asBytes();
}

// A missing argument counts as 0, which for setSize means "use the drawn size": setSize(300) by
// name stores width 300 and height 0, and the base draw() then fills in the height.
double numberArgument(const ValueList& args, std::size_t index) {
    return index < args.size() ? args[index].toNumber() : 0;
}

}  // namespace

void PluginComponent::setSize(double width, double height) {
    width_ = width;
    height_ = height;
    draw();
}

void PluginComponent::draw() {
    // The base class's width() is named explicitly because this class's own returns width_, here
    // 0. A nonzero result is stored, so later draws keep it rather than measure again.
    if (width_ == 0) width_ = DrawingContainer::width();
    if (height_ == 0) height_ = DrawingContainer::height();
    dispatch(RESIZE);
}

const platform::MemberTable& PluginComponent::classMembers() {
    using P = PluginComponent;
    // Built once, on the first call, and chained to the container's table so that inherited names
    // resolve as well. The getters "width" and "height" call the virtual methods and may give a
    // plug-in's fixed values; "_width" and "_height" read the stored fields.
    static const auto table =
        platform::MemberTableOf<P>("PluginComponent", &DrawingContainer::classMembers())
            .method("setupStudent", [](P& p, const ValueList&) { p.setupStudent(); })
            .method("setupTeach", [](P& p, const ValueList&) { p.setupTeach(); })
            .property("pluginSDKID", [](const P& p) { return p.pluginSDKID(); },
                      [](P& p, const Value& v) { p.setPluginSDKID(v.isNull() ? "" : v.toString()); })
            .property("pluginOwner", [](const P& p) { return p.pluginOwner(); },
                      [](P& p, const Value& v) { p.setPluginOwner(v.toInt()); })
            .getter("bindUI", [](const P& p) { return p.bindUI(); })
            .method("setup", [](P& p, const ValueList& args) {
                p.setup(PluginSetupData::fromValue(args.empty() ? Value() : args[0]));
            })
            .method("getData", [](P& p, const ValueList&) { return blobOrNull(p.getData()); })
            .method("update", [](P& p, const ValueList& args) { p.update(blobArgument(args)); })
            .method("clear", [](P& p, const ValueList&) { p.clear(); })
            .method("setSize", [](P& p, const ValueList& args) {
                p.setSize(numberArgument(args, 0), numberArgument(args, 1));
            })
            .getter("width", [](const P& p) { return p.width(); })
            .getter("height", [](const P& p) { return p.height(); })
            .getter("_width", [](const P& p) { return p.width_; })
            .getter("_height", [](const P& p) { return p.height_; })
            .getter("_pID", [](const P& p) { return p.pID_; })
            .getter("_pOwner", [](const P& p) { return p.pOwner_; })
            .getter("_setupData", [](const P& p) { return p.setupData_.toValue(); })
            .field("data", &P::data);
    return table;
}

}  // namespace plugin_sdk
