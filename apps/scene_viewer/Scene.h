#pragma once

#include <memory>

namespace platform {
class DrawingContainer;
class Stage;
}  // namespace platform

namespace scene_viewer {

// The viewer's display tree: a spinning emblem over a gradient backdrop and six cards —
// vector shapes, bitmap fills, nested alpha and colour transforms, a glow with orbiting
// lights, a puck to drag within its frame, and a card named "textPanel" left for text.
class Scene {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    // Sets the stage up (size, rate, quality) and fills it.
    static void build(platform::Stage& stage);

private:
    static void addBackdrop(platform::Stage& stage);
    static void addEmblem(platform::Stage& stage);
    static void addShapesCard(platform::DrawingContainer& card);
    static void addBitmapCard(platform::DrawingContainer& card);
    static void addBlendCard(platform::DrawingContainer& card);
    static void addGlowCard(platform::DrawingContainer& card);
    static void addDragCard(platform::Stage& stage, platform::DrawingContainer& card);
};

}  // namespace scene_viewer
