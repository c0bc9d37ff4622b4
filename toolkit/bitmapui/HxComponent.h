#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DrawingContainer.h"

namespace platform {
class PixelBuffer;
class XmlElement;
}  // namespace platform

namespace halvern::ui {
class ITipDisplayer;
class IUserInfoContainer;
}  // namespace halvern::ui

namespace halvern::bitmapui {

class ComponentSchema;
class NSEditor;

// The base of every toolkit component: a display container with a logical size apart from
// its drawn bounds, a list of skin pixel buffers, a redraw deferred to the next frame
// tick, an entry animation, positions relative to the parent or the stage, and release.
// Each concrete class declares its class name, named members and layout element once, in
// its ComponentSchema (see ComponentSchema.h), and returns it from schema().
class HxComponent : public platform::DrawingContainer {
public:
    using ResourceList = std::vector<std::shared_ptr<platform::PixelBuffer>>;

    // Entry animation kinds.
    static constexpr std::int32_t MOVE_NONE = 0;
    static constexpr std::int32_t MOVE_LEFT = 1;
    static constexpr std::int32_t MOVE_RIGHT = 2;
    static constexpr std::int32_t MOVE_DOWN = 3;
    static constexpr std::int32_t MOVE_UP = 4;
    static constexpr std::int32_t MOVE_ALPHA = 5;
    static constexpr std::int32_t MOVE_NUMBER = 10;
    static constexpr const char* Hx_NAMEPATH = "Halvern";
    // The atlas namespace callers default to ("default"); the toolkit itself does not read it.
    static std::string& defaultNamespace();

    // Component type codes, as the atlas's type attribute carries them (a button's skin
    // entries carry HxBUTTON4, not HxBUTTON).
    static constexpr std::uint32_t HxWINDOW = 1;
    static constexpr std::uint32_t HxBITMAP = 2;
    static constexpr std::uint32_t HxMIRRORBOX = 3;
    static constexpr std::uint32_t HxBUTTON4 = 4;
    static constexpr std::uint32_t HxHLOOP = 5;
    static constexpr std::uint32_t HxRADIO = 7;
    static constexpr std::uint32_t HxVLOOP = 8;
    static constexpr std::uint32_t HxTABLE = 9;
    static constexpr std::uint32_t HxREEL = 10;
    static constexpr std::uint32_t HxTEXT = 11;
    static constexpr std::uint32_t HxBITMAPNUMBER = 12;
    static constexpr std::uint32_t HxCHARACTER = 13;
    static constexpr std::uint32_t HxHBOX = 20;
    static constexpr std::uint32_t HxVBOX = 21;
    static constexpr std::uint32_t HxFLYBOX = 22;
    static constexpr std::uint32_t HxSHAPE = 23;
    static constexpr std::uint32_t HxLIB = 24;
    static constexpr std::uint32_t HxLOOP = 26;
    static constexpr std::uint32_t HxBUTTON = 44;

    HxComponent();
    ~HxComponent() override;

    // --- toolkit-wide services
    // The instance that is never shown; its frame tick drives every entry animation.
    static const std::shared_ptr<HxComponent>& me();
    static void addMoveList(const std::shared_ptr<HxComponent>& target);
    static std::size_t moveListSize();
    static void setTipDisplayer(std::shared_ptr<ui::ITipDisplayer> displayer);
    static const std::shared_ptr<ui::ITipDisplayer>& tipDisplayer();  // for components with tips
    static void setCmdCaller(std::shared_ptr<platform::Object> caller);
    static const std::shared_ptr<platform::Object>& cmdCaller();  // for components that call it directly
    static const std::shared_ptr<ui::IUserInfoContainer>& proBindingSource();
    static void setProBindingSource(std::shared_ptr<ui::IUserInfoContainer> source);
    static const std::string& projectPath();

    // --- layout documents (the reader is LayoutReader; these are its public face)
    static void getComponentByURL(const std::string& url,
                                  std::shared_ptr<platform::DisplayContainer> container,
                                  std::function<void()> onComplate, bool cached = false);
    static std::shared_ptr<HxComponent> getCompoentByXML(
        const platform::XmlElement& xml, std::shared_ptr<platform::DisplayContainer> container,
        const std::string& projPath = "", const std::string& nameString = "");
    static void setIncludeParser(std::function<void(const platform::XmlElement& root)> parser);

    // --- the class's declaration
    static const ComponentSchema& classSchema();
    virtual const ComponentSchema& schema() const;
    // The concrete class name ("HxButton"); fails for a class that declares none.
    std::string className() const override;
    bool isSameClass(const HxComponent* other) const;

    // --- placement and entry animation
    std::int32_t moveAction() const { return moveAction_; }
    void setMoveAction(std::int32_t action) { moveAction_ = action; }
    double startX = std::numeric_limits<double>::quiet_NaN();
    double startY = std::numeric_limits<double>::quiet_NaN();
    void setRelPos(const std::string& relx, const std::string& rely, bool isAutoFix = false);
    const std::string& relx() const { return relx_; }
    const std::string& rely() const { return rely_; }
    // Adopts the siblings that lie under the component (at once, or once it has a parent).
    void add2Me();

    // --- size and skins
    double width() const override { return width_; }
    double height() const override { return height_; }
    // The drawn bounds; a component whose drawn size is not its children's bounds (a
    // number drawn from digit strips) says so here.
    virtual double trueWidth() const { return DisplayObject::width(); }
    virtual double trueHeight() const { return DisplayObject::height(); }
    virtual void setup(ResourceList resource);
    const std::optional<ResourceList>& resource() const { return resource_; }
    virtual void setSize(std::uint32_t w, std::uint32_t h);
    // The component and its children ignore the pointer.
    void show();

    // Free slot for the user; the layout reader keeps the skin path of skinned components here.
    platform::Value data;

    // --- export
    virtual std::shared_ptr<HxComponent> clone() const;
    // The layout element: the class's schema writes it; "" for a class without one.
    virtual std::string parseToXML() const;
    virtual platform::ValueMap parseToJson() const;
    // The body of both exports, for a class whose schema exports one: by default the
    // exports of the child components in child order, each followed by a line feed.
    virtual std::string exportBody() const;
    virtual platform::ValueList exportList() const;
    std::string publicXML() const;
    void publicJson(platform::ValueMap& record) const;
    platform::ValueMap getAs() const;
    platform::ValueMap getTs() const;

    // --- release
    void closeAutoDispose();
    virtual void unsetup();

protected:
    const platform::MemberTable& members() const override;
    // The name of the pointer handler the code export writes a stub of; "" by default.
    virtual std::string listenerCode() const { return {}; }
    void runScript(const std::string& script);
    void invalidate();
    bool invalidatePending() const { return invalidateListener_ != 0; }
    // Components render first and call the base last: a logical size of 0 takes the drawn
    // one, then "resize" is sent.
    virtual void draw();

    double width_ = 0;
    double height_ = 0;
    std::int32_t moveAction_ = MOVE_NONE;
    std::string relx_;
    std::string rely_;
    std::optional<ResourceList> resource_;

private:
    friend class NSEditor;
    friend class LayoutReader;  // sets the project path of the element it builds

    static void setProjectPath(std::string path);

    void onInvalidate();
    void onAddedForAdoption();
    void adoptSiblings();
    static void onMoveTick();
    static bool stepEntryAnimation(HxComponent& c);
    bool drawnAsIs(std::uint32_t w, std::uint32_t h) const;

    bool canEdit_ = true;  // editor-only, $canEdit
    // Listeners on the component itself, kept by id: they end with it, and the auto-release
    // one is registered in the constructor, before the shared owner a Subscription needs.
    platform::ListenerId invalidateListener_ = 0;
    platform::ListenerId autoReleaseListener_ = 0;
    platform::ListenerId adoptionListener_ = 0;
    // What setSize last drew: the size it left and the pieces it drew with.
    struct SizedDraw {
        double width = 0;
        double height = 0;
        std::vector<const void*> pieces;
    };
    std::optional<SizedDraw> sizedDraw_;
};

}  // namespace halvern::bitmapui
