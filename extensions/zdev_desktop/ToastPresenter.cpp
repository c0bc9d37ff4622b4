#include "extensions/zdev_desktop/ToastPresenter.h"

#include <algorithm>
#include <cmath>

#include "extensions/zdev_desktop/ToastView.h"
#include "platform/core/Event.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"

namespace extensions::zdev {
namespace {

constexpr std::int64_t kShortMs = 2000;
constexpr std::int64_t kLongMs = 3500;
constexpr char kLayerName[] = "toasts";

// Distances in parts of the stage height, so toasts look alike on any stage size.
constexpr double kBottomMargin = 0.1;
constexpr double kGap = 0.015;

}  // namespace

std::int64_t ToastPresenter::durationOf(std::int32_t code) {
    return code == 1 ? kLongMs : kShortMs;
}

ToastPresenter::~ToastPresenter() {
    dismissAll();
}

void ToastPresenter::show(const std::string& message, std::int64_t durationMs) {
    platform::Stage* stage = platform::Stage::current();
    if (!stage || message.empty()) return;
    auto layer = layerOn(*stage);
    auto view = ToastView::make(message, stage->stageWidth(), stage->stageHeight());
    layer->addChild(view);
    const std::uint64_t id = nextId_++;
    const platform::TimerId timer =
        platform::EventLoop::get().setTimeout(durationMs, [this, id] { dismiss(id); });
    toasts_.push_back({id, view, timer});
    if (toasts_.size() > kMaxShown) dismiss(toasts_.front().id);
    arrange();
}

// The layer on this stage, made when there is none. A layer left on another stage (the
// program replaced its stage) goes, with its toasts.
std::shared_ptr<platform::DrawingContainer> ToastPresenter::layerOn(platform::Stage& stage) {
    auto layer = layer_.lock();
    if (layer && layer->parent() == &stage) return layer;
    dismissAll();
    layer = std::make_shared<platform::DrawingContainer>();
    layer->setName(kLayerName);
    layer->setMouseEnabled(false);
    layer->setMouseChildren(false);
    stage.addChild(layer);
    layer_ = layer;
    keepLayerOnTop(stage);
    return layer;
}

// Whatever the program adds to the stage later (the main module's display) goes beneath.
void ToastPresenter::keepLayerOnTop(platform::Stage& stage) {
    auto listener = [this, &stage](platform::Event& event) {
        auto layer = layer_.lock();
        auto* added = dynamic_cast<platform::DisplayObject*>(event.target());
        if (!layer || !added || added == layer.get() || added->parent() != &stage) return;
        if (layer->parent() == &stage) stage.setChildIndex(*layer, stage.numChildren() - 1);
    };
    // A stage not held by a shared_ptr cannot be watched safely; its toasts just stay put.
    auto self = std::static_pointer_cast<platform::NotificationSource>(stage.weak_from_this().lock());
    if (!self) return;
    stageAdded_ = platform::Subscription(self, stage.addEventListener(platform::DisplayEvent::ADDED, listener));
}

void ToastPresenter::dismiss(std::uint64_t id) {
    auto found = std::find_if(toasts_.begin(), toasts_.end(), [id](const Toast& t) { return t.id == id; });
    if (found == toasts_.end()) return;
    platform::EventLoop::get().cancel(found->timer);
    if (auto view = found->view.lock(); view && view->parent()) view->parent()->removeChild(*view);
    toasts_.erase(found);
    if (toasts_.empty()) {
        dismissAll();  // takes the empty layer off the stage
        return;
    }
    arrange();
}

void ToastPresenter::dismissAll() {
    for (const Toast& toast : toasts_) {
        platform::EventLoop::get().cancel(toast.timer);
        if (auto view = toast.view.lock(); view && view->parent()) view->parent()->removeChild(*view);
    }
    toasts_.clear();
    stageAdded_.reset();
    if (auto layer = layer_.lock(); layer && layer->parent()) layer->parent()->removeChild(*layer);
    layer_.reset();
}

// Newest at the bottom, the older ones above it, each centred.
void ToastPresenter::arrange() {
    auto layer = layer_.lock();
    platform::Stage* stage = layer ? layer->stage() : nullptr;
    if (!stage) return;
    const double height = stage->stageHeight();
    double bottom = height - std::round(height * kBottomMargin);
    for (auto it = toasts_.rbegin(); it != toasts_.rend(); ++it) {
        auto view = it->view.lock();
        if (!view) continue;
        view->setX(std::round((stage->stageWidth() - view->width()) / 2));
        view->setY(bottom - view->height());
        bottom -= view->height() + std::round(height * kGap);
    }
}

}  // namespace extensions::zdev
