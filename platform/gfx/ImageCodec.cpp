#include "platform/gfx/ImageCodec.h"

#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gfx/PictureBudget.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/gfx/PremultipliedColor.h"

namespace platform {

namespace {

// Matches the limit in PixelBuffer's constructor, which throws beyond it; testing here first makes
// an oversized file give null instead of an exception.
constexpr int kMaxSide = 16384;

bool isPng(const Bytes& data) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test must come first, because std::equal reads eight bytes from data whatever its
    // size.
    return data.size() >= sizeof signature && std::equal(std::begin(signature), std::end(signature), data.begin());
}

bool isJpeg(const Bytes& data) { return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

// libpng's sizes are unsigned 32-bit; where long has only 32 bits, one past 2147483647 arrives
// negative and fails the first test.
bool sizeFits(long width, long height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

// Rows of a buffer's premultiplied pixels, for reading or, followed by markDirty, writing.
std::uint32_t* pixelRow(const PixelBuffer& image, int y) {
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    // The stride counts bytes, so the offset is added to the byte pointer before the cast to
    // 32-bit pixels.
    return reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * cairo_image_surface_get_stride(image.surface()));
}

// The byte order in which turbojpeg writes and reads cairo's native 32-bit pixels.
int nativeJpegFormat(bool withAlpha) {
    // cairo keeps a pixel as one native integer 0xAARRGGBB, which lies in memory as BB GG RR AA on
    // a little-endian machine and as AA RR GG BB on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
        return withAlpha ? TJPF_BGRA : TJPF_BGRX;
    } else {
        return withAlpha ? TJPF_ARGB : TJPF_XRGB;
    }
}

// The byte order in which libpng writes cairo's native 32-bit pixels.
std::uint32_t nativePngFormat() {
    return std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
}

// Owns libpng's read state, so that every return from decodePng frees it. The version has to be
// set before reading begins, or libpng refuses the structure.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// Owns the two libpng write structures. png must stay declared before info, since members are
// initialised in that order and info is created from png; the destroy call copes with either being
// null.
struct PngWriter {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngWriter() = default;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

// libpng calls this for each piece of output; the io pointer is the Bytes that encodePng
// registered with png_set_write_fn.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// One row of premultiplied pixels as straight RGB or RGBA bytes.
void packPngRow(const std::uint32_t* pixels, int width, bool alpha, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        // PNG stores straight colour, so each pixel is unpremultiplied first. Shifting rather than
        // copying memory gives R, G, B, A on any byte order: 0x80FF4000 becomes FF 40 00 80.
        std::uint32_t argb = premultiplied::toArgb(pixels[x]);
        *out++ = std::uint8_t(argb >> 16);
        *out++ = std::uint8_t(argb >> 8);
        *out++ = std::uint8_t(argb);
        if (alpha) {
            *out++ = std::uint8_t(argb >> 24);
        }
    }
}

// Streams the image through libpng in one pass. libpng reports failure by longjmp back
// here, so nothing with a destructor lives in this function; the caller owns the buffers.
bool writePng(PngWriter& writer, const PixelBuffer& image, bool alpha, std::uint8_t* row) {
    // setjmp returns 0 when called directly and nonzero when libpng jumps back after an error, so
    // it must run before the writing calls below.
    if (setjmp(png_jmpbuf(writer.png))) {
        return false;
    }
    // Eight bits a channel with or without alpha must agree with the 4 or 3 bytes a pixel that
    // packPngRow writes and the caller sized the row for.
    png_set_IHDR(writer.png, writer.info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < image.height(); ++y) {
        packPngRow(pixelRow(image, y), image.width(), alpha, row);
        png_write_row(writer.png, row);
    }
    png_write_end(writer.png, writer.info);
    return true;
}

// Owns a turbojpeg handle for either direction. Initialisation can give null, which the users test
// before any other call.
struct JpegHandle {
    tjhandle handle;
    explicit JpegHandle(tjhandle h) : handle(h) {}
    ~JpegHandle() {
        if (handle != nullptr) {
            tjDestroy(handle);
        }
    }
    JpegHandle(const JpegHandle&) = delete;
    JpegHandle& operator=(const JpegHandle&) = delete;
};

// The decoders write every pixel (or fail), so the buffer is not cleared first: a file
// that declares a large picture and holds one row touches no more memory than that row.
std::shared_ptr<PixelBuffer> decodePng(const Bytes& data) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size()) ||
        !sizeFits(png.image.width, png.image.height)) {
        return nullptr;
    }
    bool hasAlpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.image.format = nativePngFormat();
    auto image = PixelBuffer::forOverwrite(int(png.image.width), int(png.image.height), hasAlpha);
    cairo_surface_flush(image->surface());
    auto* pixels = cairo_image_surface_get_data(image->surface());
    int stride = cairo_image_surface_get_stride(image->surface());
    if (!png_image_finish_read(&png.image, nullptr, pixels, stride, nullptr)) {
        return nullptr;
    }
    // Decoded unpremultiplied in place; cairo wants them premultiplied.
    for (int y = 0; y < image->height(); ++y) {
        std::uint32_t* row = pixelRow(*image, y);
        std::transform(row, row + image->width(), row, premultiplied::fromArgb);
    }
    image->markDirty();
    return image;
}

std::shared_ptr<PixelBuffer> decodeJpeg(const Bytes& data) {
    JpegHandle jpeg(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (jpeg.handle == nullptr ||
        tjDecompressHeader3(jpeg.handle, data.data(), data.size(), &width, &height, &subsampling, &colorspace) != 0 ||
        !sizeFits(width, height)) {
        return nullptr;
    }
    auto image = PixelBuffer::forOverwrite(width, height, false);
    cairo_surface_flush(image->surface());
    unsigned char* pixels = cairo_image_surface_get_data(image->surface());
    int pitch = cairo_image_surface_get_stride(image->surface());
    // A warning means damaged or missing data, which would come out as grey: refuse it.
    if (tjDecompress2(jpeg.handle, data.data(), data.size(), pixels, width, pitch, height,
                      nativeJpegFormat(true), TJFLAG_STOPONWARNING) != 0) {
        return nullptr;
    }
    image->markDirty();
    return image;
}

}  // namespace

std::optional<ImageCodec::Size> ImageCodec::size(const Bytes& data) {
    Size size;
    if (isPng(data)) {
        PngImage png;
        if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size())) return std::nullopt;
        size = {int(std::min<png_uint_32>(png.image.width, kMaxSide + 1)),
                int(std::min<png_uint_32>(png.image.height, kMaxSide + 1))};
    } else if (isJpeg(data)) {
        JpegHandle jpeg(tjInitDecompress());
        int subsampling = 0, colorspace = 0;
        if (jpeg.handle == nullptr || tjDecompressHeader3(jpeg.handle, data.data(), data.size(), &size.width,
                                                          &size.height, &subsampling, &colorspace) != 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!sizeFits(size.width, size.height)) return std::nullopt;
    return size;
}

std::shared_ptr<PixelBuffer> ImageCodec::decode(const Bytes& data, std::string_view name) {
    const auto declared = size(data);
    if (!declared) return nullptr;
    const std::uint64_t budget = PictureBudget::current().picturePixels;
    if (declared->pixels() > budget) {
        trace("[ImageCodec] " + std::string(name) + " is refused: " + std::to_string(declared->width) + " x " +
              std::to_string(declared->height) + " pixels is more than the " + std::to_string(budget) +
              " pixels a picture may have");
        return nullptr;
    }
    return isPng(data) ? decodePng(data) : decodeJpeg(data);
}

Bytes ImageCodec::encodePng(const PixelBuffer& image) {
    if (image.released()) {
        return {};
    }
    PngWriter writer;
    if (writer.png == nullptr || writer.info == nullptr) {
        return {};
    }
    Bytes encoded;
    // Flat screens compress well; this saves most of the regrowth of the buffer.
    encoded.reserve(std::size_t(image.width()) * image.height());
    // The buffer is declared here and not in writePng, so it outlives the jump that ends a failed
    // write and is destroyed normally.
    png_set_write_fn(writer.png, &encoded, appendPngBytes, nullptr);
    const bool alpha = image.transparent();
    std::vector<std::uint8_t> row(std::size_t(image.width()) * (alpha ? 4 : 3));
    cairo_surface_flush(image.surface());
    if (!writePng(writer, image, alpha, row.data())) {
        return {};
    }
    return encoded;
}

Bytes ImageCodec::encodeJpeg(const PixelBuffer& image, int quality) {
    JpegHandle jpeg(tjInitCompress());
    if (image.released() || jpeg.handle == nullptr) {
        return {};
    }
    // Clamped before the subsampling is chosen, so 250 counts as 100 and gets full colour
    // resolution, while 0 becomes 1.
    quality = std::clamp(quality, 1, 100);
    // Premultiplied colour with the alpha left out is the image over black.
    cairo_surface_flush(image.surface());
    const unsigned char* pixels = cairo_image_surface_get_data(image.surface());
    int pitch = cairo_image_surface_get_stride(image.surface());
    // Full colour resolution at high quality, where halving it would be the largest loss.
    int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    // A null pointer with size 0 makes turbojpeg allocate the output itself, so it has to go back
    // through tjFree, after failure too, and the bytes are copied out first.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    int status = tjCompress2(jpeg.handle, pixels, image.width(), pitch, image.height(), nativeJpegFormat(false),
                             &encoded, &size, subsampling, quality, 0);
    Bytes result;
    if (status == 0) {
        result.assign(encoded, encoded + size);
    }
    tjFree(encoded);
    return result;
}

}  // namespace platform
