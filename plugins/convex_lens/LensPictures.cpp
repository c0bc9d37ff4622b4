/*
 * Decodes the bench's embedded picture files into pixel buffers. Every accessor hands its byte
 * array and length to one helper, and nothing is cached here.
 */
#include "plugins/convex_lens/LensPictures.h"

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"

namespace plugins::convex_lens {
namespace lens_pictures {
// These arrays are declared without a bound, so sizeof cannot measure them; each needs its
// matching size constant.
extern const unsigned char kCandle[], kRail[], kLens[], kCandleImage[];
extern const unsigned long kCandleSize, kRailSize, kLensSize, kCandleImageSize;
}  // namespace lens_pictures

namespace {

// Copies the embedded range into a Bytes, the form the codec is given, so size must not exceed the
// array's length.
std::shared_ptr<platform::PixelBuffer> decode(const unsigned char* bytes, unsigned long size) {
    return platform::ImageCodec::decode(platform::Bytes(bytes, bytes + size));
}

}  // namespace

using namespace lens_pictures;

std::shared_ptr<platform::PixelBuffer> LensPictures::candle() { return decode(kCandle, kCandleSize); }
std::shared_ptr<platform::PixelBuffer> LensPictures::rail() { return decode(kRail, kRailSize); }
std::shared_ptr<platform::PixelBuffer> LensPictures::lens() { return decode(kLens, kLensSize); }
std::shared_ptr<platform::PixelBuffer> LensPictures::candleImage() { return decode(kCandleImage, kCandleImageSize); }

}  // namespace plugins::convex_lens
