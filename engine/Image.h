#pragma once
// A decoded picture: width, height and RGBA bytes (4 per pixel, rows top to bottom, no
// padding). Decoding touches no renderer and no shared state, so it runs on worker threads.

#include "engine/Ref.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class TextureMemory;

class Image : public Ref {
public:
    Image();
    ~Image() override;

    // A renderer's memory to decode the next PNG file into instead of memory of the image's own
    // (see TextureMemory). Main thread; the decoding may then run on a worker.
    void lendMemory(std::unique_ptr<TextureMemory> memory);
    // What lendMemory gave, holding the decoded picture once a decode into it succeeded; null
    // when nothing was lent or it has been taken. Main thread.
    std::unique_ptr<TextureMemory> takeLentMemory();
    bool holdsLentMemory() const { return m_lent != nullptr; }
    // Decodes a PNG or JPEG file found through FileUtils. False (logged) when it cannot. With
    // lent memory the file must be a PNG of the memory's size, decoded straight into it.
    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const unsigned char* data, std::size_t size);
    // Copies any SDL surface, converting it to RGBA.
    bool initWithSurface(SDL_Surface* surface);
    // Takes ready pixels; false when the byte count does not match the size.
    bool initWithRGBA(int width, int height, std::vector<unsigned char> pixels);

    bool saveToPNG(const std::string& path) const;

    // PNG files can be decoded straight into memory the caller already holds (a renderer's
    // own texture pixels), so no second whole copy of a large sheet is ever alive. This reads
    // just the size, and whether the picture has no transparency at all; false when the file is
    // no PNG (then use initWithImageFile).
    static bool readStreamableSize(const std::string& name, int& width, int& height, bool& opaque);
    // Decodes such a file into `rows` (RGBA, `pitch` bytes from one row to the next); false
    // (logged) when it cannot, or when the picture is no longer `width` × `height`. `opaque`, when
    // given, learns whether the file's format has no alpha.
    static bool decodeStreamable(const std::string& name, int width, int height, unsigned char* rows, int pitch,
                                 bool* opaque = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A picture was decoded, into the image's own pixels or into lent memory.
    bool hasPicture() const { return m_width > 0; }
    // Known when decoded from a file whose format has no alpha at all; false otherwise.
    bool isOpaque() const { return m_opaque; }
    // Empty when the picture lies in lent memory.
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    // Releases the pixel memory into the caller (the image is empty afterwards).
    std::vector<unsigned char> takePixels();

private:
    bool decodeIntoLentMemory(const std::string& name);

    int m_width = 0;
    int m_height = 0;
    bool m_opaque = false;
    std::vector<unsigned char> m_pixels;
    std::unique_ptr<TextureMemory> m_lent;
};

}  // namespace engine
