#pragma once
// The renderer over SDL2: into a window, or offscreen into a surface through SDL's software
// renderer (tests, CI, screenshots). The design frame (854 × 480 by default, y up) is stretched
// over the whole target by exact fit.
//
// A texture's pixels are uploaded once, the first time it is drawn, and the upload is kept on
// the texture until its pixels change, the surface is lost, or either of them goes away. Each
// upload is listed here too, so whichever of the two goes first frees it exactly once.
//
// The software renderer draws from its textures' own memory, so it lends that memory out for
// pictures to be decoded into (see TextureMemory); a texture given such memory is uploaded
// before it is ever drawn.

#include "engine/Renderer.h"
#include "engine/TextureMemory.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderer : public Renderer, public TextureMemorySource {
public:
    // Null (with a log line) when SDL cannot make the surface or the renderer.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // Draws into `window` and shows each frame at endFrame.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void setDesignSize(const Size& size);
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The window was resized: the design frame follows the new size.
    void updateTargetSize();

    void beginFrame(const Color4B& clearColour) override;
    void endFrame() override;
    void fillRect(const Rect& rect, const Color4B& colour, const AffineTransform& transform) override;
    void drawQuad(const TexturedQuad& quad) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void beginCanvas() override;
    void endCanvas(const std::vector<CanvasPiece>& pieces) override;

    // The pixel at (x, y) of what has been drawn, counted from the top left (for a window:
    // before endFrame shows it). Transparent black outside the target.
    Color4B readPixel(int x, int y) const;
    // Writes what has been drawn as a PNG file; false (with a log line) when it cannot.
    bool saveScreenshot(const std::string& path) const;
    // Textures uploaded and not yet freed.
    std::size_t uploadCount() const { return m_uploads.size(); }

    // Null unless this is the software renderer.
    std::unique_ptr<TextureMemory> lendTextureMemory(int width, int height) override;

private:
    struct Upload;
    class LentMemory;

    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window);

    SDL_Texture* textureFor(const Texture& texture);
    // Makes `uploaded` the upload of `texture`, freed with whichever of the two goes first.
    void attachUpload(Texture& texture, SDL_Texture* uploaded);
    // A new SDL texture holding the picture; null (logged) when it cannot be had.
    SDL_Texture* uploadPixels(Texture& texture);
    void forget(Upload* upload);
    void stopLending(LentMemory* lent);
    void copyQuad(const TexturedQuad& quad, SDL_Texture* texture);
    void drawQuadGeometry(const TexturedQuad& quad, SDL_Texture* texture);
    float pixelX(float designX) const;
    float pixelY(float designY) const;
    void applyClip();
    SDL_Texture* canvasTexture(std::size_t depth);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_surface;  // owned; offscreen only
    SDL_Window* m_window;  // not owned; window only
    Size m_designSize{854, 480};
    int m_width = 0;
    int m_height = 0;
    std::vector<Rect> m_clips;  // in pixels, each already cut by the ones before
    std::vector<SDL_Texture*> m_canvases;
    std::size_t m_canvasDepth = 0;
    std::vector<Upload*> m_uploads;
    std::vector<LentMemory*> m_lent;  // lent out and neither attached nor given back yet
    bool m_locksInPlace = false;  // a streaming texture's lock gives its own pixels (software)
};

}  // namespace engine
