#pragma once
// Memory a renderer draws from as it stands, lent out so that a picture can be decoded straight
// into it on a worker thread. A large sheet then never exists twice: there is no decoded copy
// beside the renderer's, and nothing is copied when it is first drawn.
//
// Only a renderer whose textures live in plain memory can lend it (SDL's software renderer); one
// that keeps its textures on a device lends nothing, and pictures are uploaded as usual.
//
// Reserving and giving back happen on the main thread, which owns the renderer; the rows may be
// written from any one thread in between. What is lent must be attached or given back before
// the renderer that lent it goes.

#include <memory>

namespace engine {

class Texture;

class TextureMemory {
public:
    virtual ~TextureMemory() = default;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // RGBA rows, `pitch()` bytes apart, top row first.
    virtual unsigned char* rows() = 0;
    virtual int pitch() const = 0;
    // Main thread: makes the memory `texture`'s upload, as if the renderer had uploaded it.
    // Nothing is left to give back afterwards.
    virtual void attachTo(Texture& texture) = 0;

protected:
    TextureMemory(int width, int height) : m_width(width), m_height(height) {}

private:
    int m_width;
    int m_height;
};

class TextureMemorySource {
public:
    virtual ~TextureMemorySource() = default;
    // Main thread. Null when nothing can be lent (then decode into memory of your own).
    virtual std::unique_ptr<TextureMemory> lendTextureMemory(int width, int height) = 0;
};

}  // namespace engine
