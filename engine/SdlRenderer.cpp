#include "engine/SdlRenderer.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine {

// What a texture holds of this renderer: the uploaded pixels and who owns them.
struct SdlRenderer::Upload {
    SdlRenderer* owner;
    SDL_Texture* texture;
};

// A streaming texture kept locked while it is lent: the software renderer's lock hands out the
// texture's own pixels, and unlocking it copies nothing.
class SdlRenderer::LentMemory : public TextureMemory {
public:
    LentMemory(SdlRenderer& owner, SDL_Texture* texture, int width, int height, unsigned char* rows, int pitch)
        : TextureMemory(width, height), m_owner(&owner), m_texture(texture), m_rows(rows), m_pitch(pitch)
    {
        owner.m_lent.push_back(this);
    }
    ~LentMemory() override
    {
        if (!m_owner) return;
        m_owner->stopLending(this);
        SDL_UnlockTexture(m_texture);
        SDL_DestroyTexture(m_texture);
    }
    LentMemory(const LentMemory&) = delete;
    LentMemory& operator=(const LentMemory&) = delete;

    unsigned char* rows() override { return m_rows; }
    int pitch() const override { return m_pitch; }
    void attachTo(Texture& texture) override
    {
        if (!m_owner) return;
        SdlRenderer* owner = m_owner;
        owner->stopLending(this);
        m_owner = nullptr;
        SDL_UnlockTexture(m_texture);
        owner->attachUpload(texture, m_texture);
    }
    // The renderer is going and takes its textures with it.
    void orphan()
    {
        m_owner = nullptr;
        m_rows = nullptr;
    }

private:
    SdlRenderer* m_owner;
    SDL_Texture* m_texture;
    unsigned char* m_rows;
    int m_pitch;
};

namespace {

SDL_Color colourOf(const Color3B& tint, std::uint8_t opacity) { return SDL_Color{tint.r, tint.g, tint.b, opacity}; }

// One corner of a polygon handed to SDL's geometry call: target pixels and, for a textured
// polygon, texture coordinates (fractions of the texture).
struct Corner {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
};

// SDL's software triangle filler interpolates texel coordinates in 32-bit integers weighted by
// the triangle's doubled area in pixels. Once that area times the texel coordinate passes about
// 2^29 the sums overflow and samples land anywhere, past the end of the texture too: a
// full-frame canvas on a 1708 x 960 target reads beyond its pixels and may crash. Textured
// triangles are therefore cut until they keep within half that bound.
constexpr double kMaxAreaTimesTexel = 1 << 28;

double doubledArea(const Corner& a, const Corner& b, const Corner& c)
{
    return std::fabs(static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y));
}

// Into how many parts each edge of the polygon's triangles is cut so that every piece keeps
// within kMaxAreaTimesTexel; 1 for an untextured polygon, which interpolates nothing.
int piecesPerEdge(const std::vector<Corner>& corners, const SDL_Texture* texture, float texelsWide, float texelsHigh)
{
    if (!texture) return 1;
    double texel = 1;
    for (const Corner& c : corners)
        texel = std::max({texel, std::fabs(c.u) * texelsWide + 1.0, std::fabs(c.v) * texelsHigh + 1.0});
    double area = 0;
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        area = std::max(area, doubledArea(corners[0], corners[i], corners[i + 1]));
    // The pieces of a triangle cut n times along each edge have 1/n² of its area.
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(area * texel / kMaxAreaTimesTexel))));
}

// The point at (a, b) / n of the way along the edges from `origin` to `first` and to `second`.
// Written so that an edge two fan triangles share yields the very same points in both (they
// must meet without a crack).
Corner along(const Corner& origin, const Corner& first, const Corner& second, int a, int b, int n)
{
    const float s = static_cast<float>(a) / n;
    const float t = static_cast<float>(b) / n;
    auto mix = [&](float o, float f, float g) { return o + (f - o) * s + (g - o) * t; };
    // SDL refuses the whole call for a texture coordinate a rounding step outside 0..1.
    auto texel = [&](float o, float f, float g) { return std::clamp(mix(o, f, g), 0.0f, 1.0f); };
    return Corner{mix(origin.x, first.x, second.x), mix(origin.y, first.y, second.y),
                  texel(origin.u, first.u, second.u), texel(origin.v, first.v, second.v)};
}

SDL_Vertex vertexAt(const Corner& corner, const SDL_Color& colour)
{
    SDL_Vertex result;
    result.position = SDL_FPoint{corner.x, corner.y};
    result.color = colour;
    result.tex_coord = SDL_FPoint{corner.u, corner.v};
    return result;
}

// Draws the polygon (a fan around its first corner) in one colour, textured when `texture` is
// given (`texelsWide` x `texelsHigh` pixels).
void drawGeometry(SDL_Renderer* renderer, SDL_Texture* texture, float texelsWide, float texelsHigh,
                  const std::vector<Corner>& corners, const SDL_Color& colour)
{
    if (corners.size() < 3) return;
    const int n = piecesPerEdge(corners, texture, texelsWide, texelsHigh);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        const Corner& origin = corners[0];
        const Corner& first = corners[i];
        const Corner& second = corners[i + 1];
        // The triangle's grid points row by row (b = 0..n, a = 0..n - b); `row(b)` is where row
        // b starts.
        const int base = static_cast<int>(vertices.size());
        for (int b = 0; b <= n; ++b)
            for (int a = 0; a + b <= n; ++a)
                vertices.push_back(vertexAt(along(origin, first, second, a, b, n), colour));
        auto row = [&](int b) { return base + b * (n + 1) - b * (b - 1) / 2; };
        for (int b = 0; b < n; ++b) {
            for (int a = 0; a + b < n; ++a) {
                const int here = row(b) + a;
                const int above = row(b + 1) + a;
                indices.insert(indices.end(), {here, here + 1, above});
                if (a + b + 1 < n) indices.insert(indices.end(), {here + 1, above + 1, above});
            }
        }
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height)
{
    if (width <= 0 || height <= 0) {
        log("SdlRenderer: refused an offscreen target of %d x %d", width, height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("SdlRenderer: no offscreen surface: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("SdlRenderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, nullptr));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window)
{
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log("SdlRenderer: no renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, window));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window)
    : m_renderer(renderer), m_surface(surface), m_window(window)
{
    SDL_RendererInfo info{};
    m_locksInPlace = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    updateTargetSize();
}

SdlRenderer::~SdlRenderer()
{
    if (!m_lent.empty()) log("SdlRenderer: %zu lent textures go with the renderer", m_lent.size());
    for (LentMemory* lent : m_lent) lent->orphan();
    m_lent.clear();
    // Each texture gives its upload back, which also takes it off m_uploads.
    while (!m_uploads.empty()) {
        Upload* upload = m_uploads.back();
        m_uploads.pop_back();
        SDL_DestroyTexture(upload->texture);
        upload->texture = nullptr;
        upload->owner = nullptr;
    }
    for (SDL_Texture* canvas : m_canvases) {
        if (canvas) SDL_DestroyTexture(canvas);
    }
    SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SdlRenderer::setDesignSize(const Size& size)
{
    if (size.width > 0 && size.height > 0) m_designSize = size;
}

void SdlRenderer::updateTargetSize()
{
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0 || width <= 0 || height <= 0) return;
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    for (SDL_Texture*& canvas : m_canvases) {
        if (canvas) SDL_DestroyTexture(canvas);
        canvas = nullptr;
    }
}

float SdlRenderer::pixelX(float designX) const { return designX * m_width / m_designSize.width; }
float SdlRenderer::pixelY(float designY) const
{
    return (m_designSize.height - designY) * m_height / m_designSize.height;
}

void SdlRenderer::beginFrame(const Color4B& clearColour)
{
    m_clips.clear();
    m_canvasDepth = 0;
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::endFrame()
{
    if (m_window) {
        SDL_RenderPresent(m_renderer);
    } else {
        SDL_RenderFlush(m_renderer);
    }
}

void SdlRenderer::fillRect(const Rect& rect, const Color4B& colour, const AffineTransform& transform)
{
    if (colour.a == 0) return;
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()},
                             {rect.getMinX(), rect.getMaxY()}};
    if (transform.b == 0 && transform.c == 0) {
        const Vec2 from = transform.apply(corners[0]);
        const Vec2 to = transform.apply(corners[2]);
        const float x0 = pixelX(from.x), x1 = pixelX(to.x), y0 = pixelY(from.y), y1 = pixelY(to.y);
        const SDL_FRect area{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRectF(m_renderer, &area);
        return;
    }
    std::vector<Corner> polygon;
    for (const Vec2& corner : corners) {
        const Vec2 design = transform.apply(corner);
        polygon.push_back(Corner{pixelX(design.x), pixelY(design.y)});
    }
    drawGeometry(m_renderer, nullptr, 0, 0, polygon, SDL_Color{colour.r, colour.g, colour.b, colour.a});
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture)
{
    // The upload is a cache the texture carries for its renderer; filling it does not change
    // the picture, hence the cast.
    auto& cached = const_cast<Texture&>(texture);
    if (auto* upload = static_cast<Upload*>(cached.backendHandle()); upload && upload->owner == this) {
        return upload->texture;
    }
    if (texture.pixelsWide() <= 0 || texture.pixelsHigh() <= 0 || !texture.hasPixelSource()) return nullptr;
    SDL_Texture* uploaded = uploadPixels(cached);
    if (!uploaded) return nullptr;
    attachUpload(cached, uploaded);
    return uploaded;
}

void SdlRenderer::attachUpload(Texture& texture, SDL_Texture* uploaded)
{
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    auto* upload = new Upload{this, uploaded};
    m_uploads.push_back(upload);
    texture.setBackendHandle(upload, [](void* handle) {
        auto* gone = static_cast<Upload*>(handle);
        if (gone->owner) gone->owner->forget(gone);
        delete gone;
    });
}

std::unique_ptr<TextureMemory> SdlRenderer::lendTextureMemory(int width, int height)
{
    if (!m_locksInPlace || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        log("SdlRenderer: cannot make a %d x %d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    void* rows = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &rows, &pitch) != 0) {
        log("SdlRenderer: cannot lock a %d x %d texture: %s", width, height, SDL_GetError());
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return std::make_unique<LentMemory>(*this, texture, width, height, static_cast<unsigned char*>(rows), pitch);
}

void SdlRenderer::stopLending(LentMemory* lent)
{
    m_lent.erase(std::remove(m_lent.begin(), m_lent.end(), lent), m_lent.end());
}

SDL_Texture* SdlRenderer::uploadPixels(Texture& texture)
{
    const int width = texture.pixelsWide(), height = texture.pixelsHigh();
    // The software renderer's lock hands out the texture's own pixels, so the picture is
    // decoded (or copied) straight into them: the first frame's uploads never hold a large
    // sheet twice. Other renderers keep a second copy for good beside a streaming texture;
    // they get a static one, filled from a buffer that lives only while it is uploaded.
    SDL_Texture* uploaded =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32,
                          m_locksInPlace ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!uploaded) {
        log("SdlRenderer: cannot upload a %d x %d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    bool filled = false;
    if (m_locksInPlace) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(uploaded, nullptr, &pixels, &pitch) == 0) {
            filled = texture.decodeInto(static_cast<unsigned char*>(pixels), pitch);
            SDL_UnlockTexture(uploaded);
        }
    } else if (!texture.pixels().empty()) {
        // Pixels held already go up as they are: a passing copy would hold the sheet twice more.
        filled = SDL_UpdateTexture(uploaded, nullptr, texture.pixels().data(), width * 4) == 0;
        if (filled) texture.releasePixelsAfterUpload();
    } else {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
        filled = texture.decodeInto(pixels.data(), width * 4) &&
            SDL_UpdateTexture(uploaded, nullptr, pixels.data(), width * 4) == 0;
    }
    if (!filled) {
        SDL_DestroyTexture(uploaded);
        return nullptr;
    }
    return uploaded;
}

void SdlRenderer::forget(Upload* upload)
{
    m_uploads.erase(std::remove(m_uploads.begin(), m_uploads.end(), upload), m_uploads.end());
    SDL_DestroyTexture(upload->texture);
    upload->texture = nullptr;
}

void SdlRenderer::drawQuad(const TexturedQuad& quad)
{
    if (!quad.texture || quad.opacity == 0) return;
    SDL_Texture* texture = textureFor(*quad.texture);
    if (!texture) return;
    // A picture with no transparency, not faded, covers what lies under it: copying it is the
    // same as blending it, and several times cheaper in software.
    const bool covers = quad.blend == BlendMode::Alpha && quad.opacity == 255 && quad.texture->isOpaque();
    SDL_SetTextureBlendMode(texture,
                            quad.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                : covers                      ? SDL_BLENDMODE_NONE
                                                              : SDL_BLENDMODE_BLEND);
    const AffineTransform& t = quad.transform;
    // Unturned quads go through the plain copy, which the software renderer blits several
    // times faster than it fills triangles.
    if (!quad.sourceRotated && t.b == 0 && t.c == 0) {
        copyQuad(quad, texture);
    } else {
        drawQuadGeometry(quad, texture);
    }
}

void SdlRenderer::copyQuad(const TexturedQuad& quad, SDL_Texture* texture)
{
    const Vec2 from = quad.transform.apply(Vec2(0, 0));
    const Vec2 to = quad.transform.apply(Vec2(quad.size.width, quad.size.height));
    const float x0 = pixelX(from.x), x1 = pixelX(to.x), y0 = pixelY(from.y), y1 = pixelY(to.y);
    const SDL_FRect target{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    const Rect& source = quad.sourceRect;
    const SDL_Rect part{static_cast<int>(std::lround(source.origin.x)), static_cast<int>(std::lround(source.origin.y)),
                        static_cast<int>(std::lround(source.size.width)),
                        static_cast<int>(std::lround(source.size.height))};
    // A negative scale mirrors just as a flip does; both together cancel out.
    const bool mirrorX = (quad.transform.a < 0) != quad.flipX;
    const bool mirrorY = (quad.transform.d < 0) != quad.flipY;
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(texture, quad.tint.r, quad.tint.g, quad.tint.b);
    SDL_SetTextureAlphaMod(texture, quad.opacity);
    SDL_RenderCopyExF(m_renderer, texture, &part, &target, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

void SdlRenderer::drawQuadGeometry(const TexturedQuad& quad, SDL_Texture* texture)
{
    const float textureWidth = static_cast<float>(quad.texture->pixelsWide());
    const float textureHeight = static_cast<float>(quad.texture->pixelsHigh());
    const Rect& source = quad.sourceRect;
    // (u, v): a corner of the quad as fractions of its size, y up.
    auto sourcePoint = [&](float u, float v) {
        if (quad.flipX) u = 1 - u;
        if (quad.flipY) v = 1 - v;
        // A turned frame lies in the sheet rotated a quarter clockwise: the picture's bottom
        // edge runs down the sheet's left edge.
        const float x =
            quad.sourceRotated ? source.origin.x + v * source.size.width : source.origin.x + u * source.size.width;
        const float y = quad.sourceRotated ? source.origin.y + u * source.size.height
                                           : source.origin.y + (1 - v) * source.size.height;
        return SDL_FPoint{x / textureWidth, y / textureHeight};
    };
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Corner> polygon;
    for (const auto& corner : corners) {
        const Vec2 design = quad.transform.apply(Vec2(corner[0] * quad.size.width, corner[1] * quad.size.height));
        const SDL_FPoint uv = sourcePoint(corner[0], corner[1]);
        polygon.push_back(Corner{pixelX(design.x), pixelY(design.y), uv.x, uv.y});
    }
    drawGeometry(m_renderer, texture, textureWidth, textureHeight, polygon, colourOf(quad.tint, quad.opacity));
}

void SdlRenderer::applyClip()
{
    if (m_clips.empty()) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Rect& clip = m_clips.back();
    const SDL_Rect pixels{static_cast<int>(std::lround(clip.origin.x)), static_cast<int>(std::lround(clip.origin.y)),
                          static_cast<int>(std::lround(clip.size.width)),
                          static_cast<int>(std::lround(clip.size.height))};
    SDL_RenderSetClipRect(m_renderer, &pixels);
}

void SdlRenderer::pushClip(const Rect& designRect)
{
    const float left = pixelX(designRect.getMinX());
    const float right = pixelX(designRect.getMaxX());
    const float top = pixelY(designRect.getMaxY());
    const float bottom = pixelY(designRect.getMinY());
    Rect clip(std::min(left, right), std::min(top, bottom), std::fabs(right - left), std::fabs(bottom - top));
    if (!m_clips.empty()) {
        const Rect& outer = m_clips.back();
        const float x0 = std::max(clip.getMinX(), outer.getMinX());
        const float y0 = std::max(clip.getMinY(), outer.getMinY());
        const float x1 = std::min(clip.getMaxX(), outer.getMaxX());
        const float y1 = std::min(clip.getMaxY(), outer.getMaxY());
        clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    m_clips.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip()
{
    if (m_clips.empty()) return;
    m_clips.pop_back();
    applyClip();
}

SDL_Texture* SdlRenderer::canvasTexture(std::size_t depth)
{
    if (m_canvases.size() <= depth) m_canvases.resize(depth + 1, nullptr);
    SDL_Texture*& canvas = m_canvases[depth];
    if (!canvas) {
        canvas = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
        if (!canvas) {
            log("SdlRenderer: no canvas: %s", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_BLEND);
    }
    return canvas;
}

void SdlRenderer::beginCanvas()
{
    SDL_Texture* canvas = canvasTexture(m_canvasDepth);
    ++m_canvasDepth;
    // Without a canvas the drawing goes straight to the target; endCanvas then draws nothing.
    if (!canvas) return;
    SDL_SetRenderTarget(m_renderer, canvas);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderClear(m_renderer);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    applyClip();
}

void SdlRenderer::endCanvas(const std::vector<CanvasPiece>& pieces)
{
    if (m_canvasDepth == 0) return;
    --m_canvasDepth;
    SDL_Texture* canvas = m_canvasDepth < m_canvases.size() ? m_canvases[m_canvasDepth] : nullptr;
    if (!canvas) return;
    SDL_SetRenderTarget(m_renderer, m_canvasDepth == 0 ? nullptr : m_canvases[m_canvasDepth - 1]);
    applyClip();
    for (const CanvasPiece& piece : pieces) {
        if (piece.opacity == 0 || piece.source.size() != piece.destination.size()) continue;
        std::vector<Corner> polygon;
        for (std::size_t i = 0; i < piece.source.size(); ++i) {
            const Vec2& from = piece.source[i];
            const Vec2& to = piece.destination[i];
            polygon.push_back(
                Corner{pixelX(to.x), pixelY(to.y), from.x / m_designSize.width, 1 - from.y / m_designSize.height});
        }
        drawGeometry(m_renderer, canvas, static_cast<float>(m_width), static_cast<float>(m_height), polygon,
                     colourOf(piece.tint, piece.opacity));
    }
}

Color4B SdlRenderer::readPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color4B(0, 0, 0, 0);
    const SDL_Rect one{x, y, 1, 1};
    Uint8 rgba[4] = {0, 0, 0, 0};
    if (SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return Color4B(0, 0, 0, 0);
    return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

bool SdlRenderer::saveScreenshot(const std::string& path) const
{
    // Offscreen, what has been drawn already lies in memory as RGBA: saving it directly spares
    // a read-back copy the size of the frame (it would count on top of the target at every
    // screenshot).
    if (m_surface && m_canvasDepth == 0) {
        SDL_RenderFlush(m_renderer);
        if (IMG_SavePNG(m_surface, path.c_str()) == 0) return true;
        log("SdlRenderer: cannot write the screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        log("SdlRenderer: screenshot failed: %s", SDL_GetError());
        return false;
    }
    bool saved = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
        IMG_SavePNG(shot, path.c_str()) == 0;
    if (!saved) log("SdlRenderer: cannot write the screenshot %s: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(shot);
    return saved;
}

}  // namespace engine
