/*
 * Decodes picture files into RGBA pixels, four bytes each, and writes such pixels out as PNG. A
 * PNG goes through PngReader straight into its destination; other formats are loaded by SDL_image
 * and converted in initWithSurface. The destination is either the image's own vector, stored by
 * initWithRGBA, or memory lent beforehand through lendMemory, which initWithImageFile then fills
 * and takeLentMemory hands back. Own pixels and lent memory replace each other, so an image does
 * not hold both.
 */
#include "engine/Image.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureMemory.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Decoding may happen on several threads; call_once lets one of them do the set-up while the
// others wait for it to finish.
void initDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// A PNG file found through FileUtils, its header already parsed. It is read from the file
// as it decodes: a sheet's compressed bytes held whole would add to the first frame's peak.
class PngReader {
public:
    explicit PngReader(const std::string& name)
    {
        // libpng accepts the structure only when it is zeroed, as the member initialiser does, and
        // carries this version.
        m_image.version = PNG_IMAGE_VERSION;
        const std::string path = FileUtils::instance().fullPathForFilename(name);
        if (path.empty()) return;
        m_open = png_image_begin_read_from_file(&m_image, path.c_str()) != 0;
        // The file's own format is saved before being overwritten with the wanted output. From
        // here on libpng delivers 8-bit RGBA, whatever channels the file has.
        m_fileFormat = m_image.format;
        m_image.format = PNG_FORMAT_RGBA;
    }
    // Releases the read state when finish was not called, as when only the size was wanted.
    ~PngReader() { png_image_free(&m_image); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool isOpen() const { return m_open && m_image.width > 0 && m_image.height > 0; }
    int width() const { return static_cast<int>(m_image.width); }
    int height() const { return static_cast<int>(m_image.height); }
    // Read before the output format is set: the file's own channels, a tRNS chunk counting as alpha.
    bool hasAlpha() const { return (m_fileFormat & PNG_FORMAT_FLAG_ALPHA) != 0; }
    // Fills the rows from the top, pitch bytes apart. The read state ends with this call, so it
    // works once per reader.
    bool finish(unsigned char* rows, int pitch)
    {
        return png_image_finish_read(&m_image, nullptr, rows, pitch, nullptr) != 0;
    }
    const char* error() const { return m_image.message; }

private:
    png_image m_image{};
    png_uint_32 m_fileFormat = 0;
    bool m_open = false;
};

}  // namespace

// Parses the header without decoding pixels. On false the outputs are left untouched.
bool Image::readStreamableSize(const std::string& name, int& width, int& height, bool& opaque)
{
    PngReader reader(name);
    if (!reader.isOpen()) return false;
    width = reader.width();
    height = reader.height();
    opaque = !reader.hasAlpha();
    return true;
}

bool Image::decodeStreamable(const std::string& name, int width, int height, unsigned char* rows, int pitch,
                             bool* opaque)
{
    PngReader reader(name);
    // The caller sized its rows for exactly this width and height, so a picture of another size is
    // refused before anything is written.
    if (!reader.isOpen() || reader.width() != width || reader.height() != height) {
        log("Image: \"%s\" is not a %d x %d PNG picture", name.c_str(), width, height);
        return false;
    }
    if (!reader.finish(rows, pitch)) {
        log("Image: \"%s\" cannot be decoded: %s", name.c_str(), reader.error());
        return false;
    }
    if (opaque) *opaque = !reader.hasAlpha();
    return true;
}

Image::Image() = default;
Image::~Image() = default;

// Drops the image's own pixels at once, so they do not take up room beside the lent memory. The
// size stays 0 until a decode succeeds.
void Image::lendMemory(std::unique_ptr<TextureMemory> memory)
{
    m_lent = std::move(memory);
    m_width = m_height = 0;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

std::unique_ptr<TextureMemory> Image::takeLentMemory()
{
    m_width = m_height = 0;
    return std::move(m_lent);
}

// Takes PNG files only, with no fallback to SDL_image, and the picture must match the size of the
// lent memory. The memory stays with the image on failure and can still be taken back.
bool Image::decodeIntoLentMemory(const std::string& name)
{
    const int width = m_lent->width(), height = m_lent->height();
    if (!m_lent->rows()) return false;
    if (!decodeStreamable(name, width, height, m_lent->rows(), m_lent->pitch(), &m_opaque)) return false;
    m_width = width;
    m_height = height;
    return true;
}

bool Image::initWithImageFile(const std::string& name)
{
    if (m_lent) return decodeIntoLentMemory(name);
    // A PNG is decoded straight from its file into the pixels: no whole file in memory, no
    // surface and no conversion copy in between (each a write of the whole picture).
    PngReader reader(name);
    // A missing file or another format leaves the reader closed and falls through to SDL_image
    // below. A PNG whose header parses but whose pixels do not is an error and is not tried again.
    if (reader.isOpen()) {
        // The cast comes first so that the product is computed in size_t: 2048 x 2048 needs
        // 16777216 bytes.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(reader.width()) * reader.height() * 4);
        if (!reader.finish(pixels.data(), reader.width() * 4)) {
            log("Image: \"%s\" cannot be decoded: %s", name.c_str(), reader.error());
            return false;
        }
        if (!initWithRGBA(reader.width(), reader.height(), std::move(pixels))) return false;
        // Must follow initWithRGBA, which resets the flag to false.
        m_opaque = !reader.hasAlpha();
        return true;
    }
    const auto bytes = FileUtils::instance().readBytes(name);
    if (!bytes) {
        log("Image: no picture file \"%s\"", name.c_str());
        return false;
    }
    if (!initWithImageData(bytes->data(), bytes->size())) {
        log("Image: \"%s\" is not a picture that can be decoded", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, std::size_t size)
{
    // SDL takes the length as an int, so larger buffers are refused before the cast below.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return false;
    initDecoders();
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!stream) return false;
    // The 1 makes SDL_image close the stream, also when decoding fails. The data is read in place
    // and has to stay valid until then.
    SDL_Surface* decoded = IMG_Load_RW(stream, 1);
    if (!decoded) return false;
    const bool converted = initWithSurface(decoded);
    SDL_FreeSurface(decoded);
    return converted;
}

// The surface stays the caller's to free, whatever the result.
bool Image::initWithSurface(SDL_Surface* surface)
{
    if (!surface) return false;
    // Straight into the pixel vector where SDL can: a converted surface in between would be
    // one more copy of the picture alive while sheets are decoded.
    if (surface->w > 0 && surface->h > 0 && !SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
        const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * 4;
        std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(surface->h));
        SDL_LockSurface(surface);
        const bool converted =
            SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGBA32, pixels.data(), static_cast<int>(rowBytes)) == 0;
        SDL_UnlockSurface(surface);
        if (converted) return initWithRGBA(surface->w, surface->h, std::move(pixels));
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    const int width = rgba->w, height = rgba->h;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while the vector
    // holds its rows without gaps.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + rowBytes * y, static_cast<const unsigned char*>(rgba->pixels) + rgba->pitch * y,
                    rowBytes);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return initWithRGBA(width, height, std::move(pixels));
}

// The vector must hold exactly width * height * 4 bytes, 24 for a 2 x 3 picture; a mismatch leaves
// the image as it was. Pixels are not scanned for alpha, so the picture counts as not opaque until
// a caller knows better. Any lent memory is released.
bool Image::initWithRGBA(int width, int height, std::vector<unsigned char> pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4) return false;
    m_width = width;
    m_height = height;
    m_opaque = false;
    m_pixels = std::move(pixels);
    m_lent.reset();
    return true;
}

bool Image::saveToPNG(const std::string& path) const
{
    if (m_pixels.empty()) return false;
    initDecoders();
    // The surface borrows m_pixels without copying or owning them, so freeing it leaves the image
    // intact. The const_cast is there for SDL's signature; saving only reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(m_pixels.data()), m_width,
                                                              m_height, 32, m_width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) log("Image: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
    return saved;
}

// Moves the pixels out and leaves the image empty, with its size at 0 to match.
std::vector<unsigned char> Image::takePixels()
{
    m_width = m_height = 0;
    return std::move(m_pixels);
}

}  // namespace engine
