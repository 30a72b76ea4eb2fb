#pragma once
// Where the frames go: a resizable window, or (no display, or asked for) an offscreen
// surface of the window's size. Both draw through the engine's SDL renderer, which stretches
// the design frame over the whole target.

#include <memory>
#include <string>

#include "engine/EngineTypes.h"

struct SDL_Window;

namespace engine {
class Renderer;
class SdlRenderer;
class TextureMemorySource;
}  // namespace engine

namespace desktop {

class DrawingSurface {
public:
    static constexpr int kDefaultWidth = 854;
    static constexpr int kDefaultHeight = 480;
    static constexpr const char* kWindowTitle = "Zi Pai";

    // Why there is no display to open a window on, or empty when there seems to be one.
    static std::string missingDisplayReason();

    // Null with the reason when the window or its renderer cannot be made.
    static std::unique_ptr<DrawingSurface> openWindow(int width, int height, std::string& error);
    static std::unique_ptr<DrawingSurface> openOffscreen(int width, int height, std::string& error);
    ~DrawingSurface();
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    bool isWindow() const { return m_window != nullptr; }
    // The window's title; nothing offscreen.
    void setTitle(const std::string& title);
    engine::Renderer& renderer();
    // Where pictures can be decoded straight into the renderer's own memory (software only).
    engine::TextureMemorySource& textureMemory();
    // In the coordinates the mouse reports: what the director's frame must be.
    engine::Size windowSize() const;
    // The window changed size: the renderer's target follows.
    void refreshSize();
    // The renderer's targets or device were reset: a fresh renderer over the same window, so
    // that no upload of the lost device is drawn from again. False (with the reason) when no
    // renderer can be made; the old one is kept then.
    bool recreateRenderer(std::string& error);

    bool saveScreenshot(const std::string& path) const;

private:
    DrawingSurface(SDL_Window* window, std::unique_ptr<engine::SdlRenderer> renderer, int width, int height);

    SDL_Window* m_window;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    int m_offscreenWidth;
    int m_offscreenHeight;
};

}  // namespace desktop
