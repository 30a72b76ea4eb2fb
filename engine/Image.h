#pragma once
// A decoded picture: width, height and RGBA bytes (4 per pixel, rows top to bottom, no
// padding). Decoding touches no renderer and no shared state, so it runs on worker threads.

#include "engine/Ref.h"

#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class Image : public Ref {
public:
    // Decodes a PNG or JPEG file found through FileUtils. False (logged) when it cannot.
    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const unsigned char* data, std::size_t size);
    // Copies any SDL surface, converting it to RGBA.
    bool initWithSurface(SDL_Surface* surface);
    // Takes ready pixels; false when the byte count does not match the size.
    bool initWithRGBA(int width, int height, std::vector<unsigned char> pixels);

    bool saveToPNG(const std::string& path) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    // Releases the pixel memory into the caller (the image is empty afterwards).
    std::vector<unsigned char> takePixels();

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
};

}  // namespace engine
