/*
 * Owns the SDL window, if there is one, together with the renderer that draws into it or into an
 * offscreen surface. The two open functions build the parts in order and undo what they built when
 * a later step fails, so a caller gets either a complete surface or null with a reason. A null
 * m_window marks the offscreen case, and the size, title, renderer replacement and teardown code
 * branch on it.
 */
#include "host/desktop/DrawingSurface.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/SdlRenderer.h"

namespace desktop {

namespace {

// A variable that is set but empty counts as not set, so DISPLAY="" is treated like no DISPLAY.
bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

std::string DrawingSurface::missingDisplayReason()
{
    // An explicit driver (dummy, kmsdrm, ...) is the user's choice: let SDL say whether it works.
    if (isSet("SDL_VIDEODRIVER")) return {};
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return {};
}

std::unique_ptr<DrawingSurface> DrawingSurface::openWindow(int width, int height, std::string& error)
{
    // SDL counts the starts of a subsystem, so each failure below gives this one back with
    // SDL_QuitSubSystem; after success the destructor does it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the video system cannot start: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createForWindow(window);
    if (!renderer) {
        // The reason is copied before the cleanup, whose own SDL calls could replace the stored
        // error text.
        error = std::string("no renderer for the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique, hence the plain new. From here
    // on the surface owns the window.
    return std::unique_ptr<DrawingSurface>(new DrawingSurface(window, std::move(renderer), width, height));
}

std::unique_ptr<DrawingSurface> DrawingSurface::openOffscreen(int width, int height, std::string& error)
{
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(width, height);
    if (!renderer) {
        error = std::string("no offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<DrawingSurface>(new DrawingSurface(nullptr, std::move(renderer), width, height));
}

void DrawingSurface::setTitle(const std::string& title)
{
    if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
}

DrawingSurface::DrawingSurface(SDL_Window* window, std::unique_ptr<engine::SdlRenderer> renderer, int width, int height)
    : m_window(window), m_renderer(std::move(renderer)), m_offscreenWidth(width), m_offscreenHeight(height)
{
}

DrawingSurface::~DrawingSurface()
{
    // The renderer goes before the window it draws into.
    m_renderer.reset();
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// recreateRenderer destroys the object behind this reference and the one below, so fetch both
// again after calling it.
engine::Renderer& DrawingSurface::renderer() { return *m_renderer; }

engine::TextureMemorySource& DrawingSurface::textureMemory() { return *m_renderer; }

engine::Size DrawingSurface::windowSize() const
{
    // Without a window there is nothing to ask, so the size given at opening is the answer.
    if (!m_window) return engine::Size(static_cast<float>(m_offscreenWidth), static_cast<float>(m_offscreenHeight));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    return engine::Size(static_cast<float>(width), static_cast<float>(height));
}

void DrawingSurface::refreshSize() { m_renderer->updateTargetSize(); }

bool DrawingSurface::recreateRenderer(std::string& error)
{
    // An offscreen surface keeps the renderer it has, and that counts as success.
    if (!m_window) return true;
    // SDL allows one renderer per window: the old one goes first.
    m_renderer.reset();
    m_renderer = engine::SdlRenderer::createForWindow(m_window);
    if (!m_renderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool DrawingSurface::saveScreenshot(const std::string& path) const { return m_renderer->saveScreenshot(path); }

}  // namespace desktop
