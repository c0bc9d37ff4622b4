/*
 * Plays a sprite-sheet character: a file is loaded, split into descriptor and sheet, cut into rows
 * of images by direction, and shown frame by frame in a single child bitmap. Control runs from
 * changeFile through onBytes and cutFrames to setSource, which swaps in the new rows and picks the
 * first frame to show. After that onTick steps the frames, while the setters turn the character or
 * hold one frame. list_ points into lib_, so whatever replaces lib_ must call selectRow before
 * list_ is used again.
 */
#include "toolkit/bitmapui/HxCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvent.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/CharacterFile.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/util/StringUtil.h"
#include "toolkit/utils/Direction.h"

namespace halvern::bitmapui {

using platform::Value;
using utils::Direction;

namespace {

// Far beyond any real character; a descriptor asking for more is refused rather than
// allowed to claim all memory.
constexpr std::uint64_t kMaxFrames = 4096;
// 67,108,864 pixels for all frames of one sheet together, mirrored copies included: 1024 frames of
// 256 x 256 just fit.
constexpr std::uint64_t kMaxPixels = std::uint64_t{64} << 20;

// Entries are trimmed but stay text, and are compared with the plain decimal row number: "1, 2"
// names rows 1 and 2, while "01" matches no row.
std::set<std::string> mirroredRows(const std::string& list) {
    std::set<std::string> rows;
    std::stringstream in(list);
    for (std::string entry; std::getline(in, entry, ',');) rows.insert(util::StringUtil::trim(entry));
    return rows;
}

// Turns NaN and infinity into 0, so that a bad offset cannot spoil the source rectangle it is
// added to.
double orZero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

HxCharacter::HxCharacter() : bmd_(std::make_shared<platform::Bitmap>()) {
    bmd_->setName("_bmd");
    addChild(bmd_);
}

HxCharacter::~HxCharacter() = default;

const ComponentSchema& HxCharacter::classSchema() {
    using C = HxCharacter;
    static const auto schema =
        ComponentSchemaOf<HxCharacter>("HxCharacter", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxCharacter>(); })
            .property("defaultDir", [](const HxCharacter& c) { return c.defaultDir_; },
                      [](HxCharacter& c, const Value& v) { c.setDefaultDir(static_cast<std::int32_t>(v.toNumber())); })
            .property("staticFrame", [](const HxCharacter& c) { return c.staticFrame_; },
                      [](HxCharacter& c, const Value& v) { c.setStaticFrame(static_cast<std::int32_t>(v.toNumber())); })
            .getter("totalFrame", [](const HxCharacter& c) { return c.totalFrame_; })
            .getter("driverMode", [](const HxCharacter& c) { return c.driverMode_; })
            .getter("renderDirection", [](const HxCharacter& c) { return c.renderDirection(); })
            .method("changeFile", [](HxCharacter& c, const platform::ValueList& a) {
                c.changeFile(a.empty() ? "" : a[0].toString());
            })
            .editorProperty("$path", [](const HxCharacter& c) { return c.path_; },
                            [](HxCharacter& c, const Value& v) { c.setPath(v.toString()); })
            // the element: its attributes in the order of the layout export, read at the steps numbered
            // (after x, y, name and the binding)
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .withoutClassKey()
            .attribute("src", AttributeKind::Text, &C::path_, 1,
                       [](C& character, const Value& v, const LayoutContext& c) {
                           // The load needs the project path in front, but setPath gets the value
                           // as written, so the prefix does not end up in the src attribute.
                           character.changeFile(c.projPath + v.toString());
                           character.setPath(v.toString());
                       })
            .attribute("defaultDir", AttributeKind::Int32, &C::defaultDir_, 2, &C::setDefaultDir)
            .attribute("staticFrame", AttributeKind::Int32, &C::staticFrame_, 3, &C::setStaticFrame);
    return schema;
}

// --- the file

void HxCharacter::changeFile(const std::string& path) {
    // The loader's callback holds the character weakly: if it is gone when the bytes arrive, they
    // are dropped. This needs a character owned by a shared_ptr, since otherwise the weak pointer
    // is empty and the result is lost.
    const std::weak_ptr<platform::Object> weakSelf = weak_from_this();
    const Value arrived([weakSelf](const platform::ValueList& args) {
        if (const auto self = std::static_pointer_cast<HxCharacter>(weakSelf.lock()))
            self->onBytes(args.empty() ? Value() : args[0]);
    });
    net::StepLoader::me().addLoad(path, arrived, false, net::StepLoader::TYPE_BIN);
}

void HxCharacter::onBytes(const Value& bytes) {
    // A load that delivered nothing, or something other than bytes, ends here. setSource(nullptr)
    // only logs, so a character already on show stays.
    if (!bytes.isBytes()) {
        setSource(nullptr);
        return;
    }
    const CharacterFile file = CharacterFile::read(bytes.asBytes());
    switch (file.kind) {
        case CharacterFile::Kind::Module:
            // Starting it would run the code it carries, which no character needs.
            platform::trace("[ReelKit] 角色文件是模块（含有代码），不予加载： " + path_);
            return;
        case CharacterFile::Kind::Foreign:
            platform::trace("[ReelKit] 发现非ZuVOR标准的文件！！======================== " + path_);
            return;
        case CharacterFile::Kind::Damaged:
            setSource(nullptr);
            return;
        case CharacterFile::Kind::Character:
            break;
    }
    const auto sheet = platform::ImageCodec::decode(file.image, path_);
    if (!sheet) {
        setSource(nullptr);
        return;
    }
    // A local is enough, as setSource copies the list and keeps no pointer to it. The copied rows
    // share the same pixel buffers.
    const Source source{file.descriptor, cutFrames(file.descriptor, *sheet)};
    setSource(source.list.empty() ? nullptr : &source);
}

// Gives one row per direction in sheet order, then the flipped copies of the rows named in
// MirrorDir, in ascending order. Five rows with MirrorDir "3,1" give seven: 0 to 4 as they are, 5
// is row 1 flipped, 6 is row 3 flipped. An empty result means the descriptor was refused, which
// onBytes treats as a failed load.
HxCharacter::Library HxCharacter::cutFrames(const platform::XmlElement& descriptor, const platform::PixelBuffer& sheet) {
    // Widened to 64 bits so that the product of two 32-bit counts cannot wrap around and slip
    // under kMaxFrames.
    const std::uint64_t rows = descriptor.uint32Attribute("Direction");
    const std::uint64_t columns = descriptor.uint32Attribute("Frame");
    // Limited before the cast, because a larger unsigned value might not fit an int.
    const int cellW = static_cast<int>(std::min<std::uint32_t>(descriptor.uint32Attribute("FrameWidth"), 16384));
    const int cellH = static_cast<int>(std::min<std::uint32_t>(descriptor.uint32Attribute("FrameHeight"), 16384));
    const auto uvs = descriptor.children("uv");
    platform::trace(uvs.empty() ? "This is not a uvMode graphics resource." : "This is a uvMode graphics resource.");
    if (rows * columns == 0 || rows * columns > kMaxFrames) return {};
    const std::set<std::string> mirrors = mirroredRows(descriptor.attribute("MirrorDir"));
    Library library, mirrored;
    std::uint64_t pixels = 0;
    int w = cellW, h = cellH;
    for (std::uint64_t r = 0; r < rows; ++r) {
        Row row, flipped;
        const bool mirror = mirrors.count(std::to_string(r)) > 0;
        for (std::uint64_t c = 0; c < columns; ++c) {
            double x = double(c) * cellW, y = double(r) * cellH;
            // The uv entries run row by row, so k is the frame's place in that list. Its x and y
            // are added to the cell's corner: column 2 of 100-pixel cells with uv.x 5 is cut from
            // x = 205.
            if (const std::uint64_t k = r * columns + c; k < uvs.size()) {
                utils::UVData uv;
                uv.format(uvs[k]);
                x += orZero(uv.x);
                y += orZero(uv.y);
                w = static_cast<int>(std::min<std::uint32_t>(uv.width, 16384));
                h = static_cast<int>(std::min<std::uint32_t>(uv.height, 16384));
            }
            // No frame is larger than its sheet; a frame of no size shows nothing.
            const int fw = std::min(w, sheet.width()), fh = std::min(h, sheet.height());
            std::shared_ptr<platform::PixelBuffer> frame, copy;
            // Counted before the buffers are created, so an oversized sheet is refused without
            // first claiming the memory. A mirrored row counts twice for its two buffers.
            pixels += std::uint64_t(std::max(fw, 0)) * std::max(fh, 0) * (mirror ? 2 : 1);
            if (pixels > kMaxPixels) return {};
            if (fw > 0 && fh > 0) {
                frame = std::make_shared<platform::PixelBuffer>(fw, fh, true, 0);
                frame->copyPixels(sheet, {x, y, double(fw), double(fh)}, {0, 0});
                if (mirror) {
                    copy = std::make_shared<platform::PixelBuffer>(fw, fh, true, 0);
                    copy->draw(*frame, platform::Matrix{-1, 0, 0, 1, double(cellW), 0});
                }
            }
            // An empty frame is still pushed, as a null pointer, so that column c stays at index c
            // and the row keeps its full length.
            row.push_back(std::move(frame));
            if (mirror) flipped.push_back(std::move(copy));
        }
        library.push_back(std::move(row));
        if (mirror) mirrored.push_back(std::move(flipped));
    }
    // Appended only after the loop, so that row r of the sheet remains row r of the library.
    for (auto& row : mirrored) library.push_back(std::move(row));
    return library;
}

// --- playing

void HxCharacter::setSource(const Source* source) {
    if (!source) {
        platform::trace("无法加载角色素材" + path_);
        return;
    }
    const platform::XmlElement& xml = source->xml;
    // From here until selectRow runs, list_ may point at rows that no longer exist, so nothing in
    // between may read it.
    lib_ = source->list;
    // This is the index of the last frame, not the count: 8 frames give 7. The row length used
    // below is therefore totalFrame_ + 1.
    totalFrame_ = static_cast<std::int32_t>(std::min<std::uint32_t>(xml.uint32Attribute("Frame"), kMaxFrames)) - 1;
    playSpeed_ = xml.numberAttribute("Time");
    time_ = platform::getTimer();
    nowFrame_ = 0;
    // A row count other than 1, 4, 5 or 8 keeps the mode that was set before.
    switch (xml.uint32Attribute("Direction")) {
        case 1: driverMode_ = DRIVER_1; break;
        case 4: driverMode_ = DRIVER_4; break;
        case 5: driverMode_ = DRIVER_5; break;
        case 8: driverMode_ = DRIVER_8; break;
        default: break;
    }
    uvList_.clear();
    const auto uvs = xml.children("uv");
    hasUvList_ = !uvs.empty();
    for (const auto& element : uvs) uvList_.emplace_back().format(element);
    // The new sheet may have fewer directions than the old one. With 5 rows of 8 frames there are
    // 40 entries; direction 6 in DRIVER_5 would start at 6 * 8 = 48, so direction_ falls back to
    // 0. defaultDir_ keeps the requested value. This has to precede selectRow, which reads
    // direction_.
    if (hasUvList_ && std::size_t(std::max(0, renderDirection() * (totalFrame_ + 1) + nowFrame_)) >= uvList_.size()) {
        platform::trace("[Reelkit]更换动作，新动作方向不足实现当前方向，调整为0");
        direction_ = 0;
    }
    selectRow();
    // A held frame beyond the end of this sheet shows frame 0 instead, but staticFrame_ keeps its
    // value for the next sheet.
    showFrame(staticFrame_ != -1 && staticFrame_ <= totalFrame_ ? staticFrame_ : 0);
    place();
    if (staticFrame_ == -1) subscribe();
}

// Maps the signed direction to a row of the library. The result can lie beyond the last row, so
// callers check it before indexing.
std::int32_t HxCharacter::renderDirection() const {
    switch (driverMode_) {
        case DRIVER_4:
            if (direction_ == Direction::DOWN || direction_ == Direction::LEFT_DOWN) return 0;
            if (direction_ == Direction::LEFT || direction_ == Direction::LEFT_UP) return 1;
            if (direction_ == Direction::UP || direction_ == Direction::RIGHT_UP) return 2;
            return 3;
        // Both signs share a row: -2 and 2 give row 2, and place flips the negative one.
        case DRIVER_5: return direction_ < 0 ? -direction_ : direction_;
        // Negative directions count back from the end and have rows of their own: -1 gives 7, -3
        // gives 5.
        case DRIVER_8: return direction_ >= 0 ? direction_ : 8 + direction_;
        default: return 0;
    }
}

// A direction beyond the rows the sheet has plays row 0.
void HxCharacter::selectRow() {
    const std::int32_t row = renderDirection();
    list_ = nullptr;
    if (row >= 0 && std::size_t(row) < lib_.size())
        list_ = &lib_[row];
    else if (!lib_.empty())
        list_ = &lib_[0];
    // Taken from the row really chosen, so that showFrame's range check matches the list it
    // indexes. Without any row it is -1, and no frame passes the check.
    totalFrame_ = list_ ? static_cast<std::int32_t>(list_->size()) - 1 : -1;
    if (nowFrame_ > totalFrame_) nowFrame_ = 0;
}

void HxCharacter::showFrame(std::int32_t frame) {
    nowFrame_ = frame;
    // A frame outside the row empties the bitmap, yet nowFrame_ still records it.
    const bool inRow = list_ && frame >= 0 && frame <= totalFrame_;
    bmd_->setBitmapData(inRow ? (*list_)[frame] : nullptr);
}

// The frame's offsets; right-hand directions of a sheet that has only left-hand rows are
// drawn mirrored around the origin. A frame without a placement entry sits with its
// top-left corner at the origin, mirrored or not: flipped, it is shifted by its own width.
void HxCharacter::place() {
    // Position in the row-by-row uv list: row 2 of 8-frame rows, frame 3, is 2 * 8 + 3 = 19.
    const std::int64_t index = std::int64_t(renderDirection()) * (totalFrame_ + 1) + nowFrame_;
    const bool placed = index >= 0 && std::size_t(index) < uvList_.size();
    // The 4 and 8 direction modes have separate rows for the right-hand side, so flipping those as
    // well would turn them the wrong way.
    const bool mirrored = direction_ < 0 && driverMode_ != DRIVER_4 && driverMode_ != DRIVER_8;
    bmd_->setScaleX(mirrored ? -1 : 1);
    if (placed) {
        const utils::UVData& uv = uvList_[std::size_t(index)];
        // With a scale of -1 the image extends to the left of its x. A 64-wide frame at offset 10
        // covers 10 to 74; flipped, it is put at -10 and covers -74 to -10.
        bmd_->setX(mirrored ? -uv.offX : uv.offX);
        bmd_->setY(uv.offY);
        return;
    }
    const auto& frame = bmd_->bitmapData();
    bmd_->setX(mirrored && frame ? frame->width() : 0);
    bmd_->setY(0);
}

void HxCharacter::onTick() {
    if (!list_) return;
    const std::int64_t now = platform::getTimer();
    // Ticks that come sooner than one frame time after the last accepted one do nothing.
    if (now - lastRender_ < playSpeed_) return;
    lastRender_ = now;
    // A frame time of 0 or less steps once per tick.
    const std::int64_t c = playSpeed_ > 0 ? static_cast<std::int64_t>(double(now - time_) / playSpeed_) : frame_ + 1;
    // c only tells that a new time slot has begun. A late tick that skips several slots still
    // advances a single frame, so playback slows down rather than jumping.
    if (c == frame_) return;
    frame_ = c;
    showFrame(nowFrame_ >= totalFrame_ ? 0 : nowFrame_ + 1);
    // Offsets belong to single frames, so the bitmap is placed anew after each step.
    place();
}

// --- setters

void HxCharacter::setDefaultDir(std::int32_t direction) {
    defaultDir_ = direction;
    // Compared with direction_ rather than defaultDir_: after setSource has fallen back to 0,
    // asking for the same direction again takes effect.
    if (direction == direction_) return;
    direction_ = direction;
    // Before a sheet is loaded the direction is just stored, and setSource applies it through
    // selectRow.
    if (lib_.empty()) return;
    selectRow();
    // A standing character would otherwise keep facing the old way.
    if (staticFrame_ != -1) setStaticFrame(staticFrame_);
}

// -1 means play; another value holds that frame. Playing may be asked for before a sheet is there,
// since onTick returns while list_ is null.
void HxCharacter::setStaticFrame(std::int32_t frame) {
    staticFrame_ = frame;
    if (frame == -1) {
        subscribe();
        return;
    }
    if (lib_.empty() || !list_) return;
    showFrame(frame);
    place();
    unsubscribe();
}

void HxCharacter::subscribe() {
    // An id of 0 stands for no listener. The test keeps repeated calls from adding a second one,
    // which would call onTick twice per frame.
    if (tickListener_ == 0)
        tickListener_ = addEventListener(platform::DisplayEvent::ENTER_FRAME, [this](platform::Event&) { onTick(); });
}

void HxCharacter::unsubscribe() {
    if (tickListener_ != 0) removeEventListener(tickListener_);
    tickListener_ = 0;
}

void HxCharacter::unsetup() {
    unsubscribe();
    HxComponent::unsetup();
}

}  // namespace halvern::bitmapui
