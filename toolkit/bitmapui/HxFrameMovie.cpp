/*
 * Builds its schema once on top of HxReel's, creating HxFrameMovie objects but borrowing HxReel's
 * element for saving.
 */
#include "toolkit/bitmapui/HxFrameMovie.h"

#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

const ComponentSchema& HxFrameMovie::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxFrameMovie>("HxFrameMovie", &HxReel::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxFrameMovie>(); })
            .elementOf(HxReel::classSchema());
    return schema;
}

}  // namespace halvern::bitmapui
