/*
 * Packs many pictures into one sheet and describes where each one landed. packSheet trims the
 * transparent borders, sorts the pictures largest first and tries candidate sheets by growing area
 * until tryPack places them all. The free space is kept as a skyline, the lower outline of
 * everything placed so far, and each picture goes where its bottom edge ends up highest on the
 * sheet. The pixels are then copied, turned where needed, and sheetPlist writes the resulting
 * frames as a property list. Trim offsets and source sizes travel along so that a reader can put
 * each frame back in its original position.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <climits>

namespace assetgen {

namespace {

// One flat stretch of the outline: from x to x + width, everything from row y downwards is free.
// The segments run left to right and cover the full width without gaps.
struct SkylineSegment {
    int x, y, width;
};

struct Placement {
    int x = 0, y = 0;
    bool rotated = false;
    bool found = false;
    int top = INT_MAX;  // y + height: lower is better
    int x0 = INT_MAX;
};

class Skyline {
public:
    Skyline(int width, int height) : width_(width), height_(height), segments_{{0, 0, width}} {}

    // The lowest y at which a box of width w starting at segment i rests, or -1 if it sticks out.
    int restingY(size_t i, int w, int h) const
    {
        int x = segments_[i].x;
        if (x + w > width_) return -1;
        int y = 0, remaining = w;
        for (size_t j = i; remaining > 0; ++j) {
            if (j >= segments_.size()) return -1;
            // The box rests on the deepest-reaching segment it spans. Over segments {0, 30, 40}
            // and {40, 10, 60} (x, y, width) a box 50 wide starting at x = 0 gets y = 30, and the
            // gap below the second segment is lost for good once the box is placed.
            y = std::max(y, segments_[j].y);
            if (y + h > height_) return -1;
            remaining -= segments_[j].width;
        }
        return y;
    }

    void consider(int w, int h, bool rotated, Placement& best) const
    {
        for (size_t i = 0; i < segments_.size(); ++i) {
            int y = restingY(i, w, h);
            if (y < 0) continue;
            int top = y + h;
            // Candidates are compared by y + h, not y, so that upright and turned boxes can be
            // measured against each other. Ties go to the leftmost position.
            if (top < best.top || (top == best.top && segments_[i].x < best.x0)) {
                best = {segments_[i].x, y, rotated, true, top, segments_[i].x};
            }
        }
    }

    // Expects a position found by consider: the covered stretch is simply set to y + h, so a
    // smaller y would free space already in use. Placing a 40 x 30 box at the origin of a 100-wide
    // skyline leaves {0, 30, 40} and {40, 0, 60}.
    void place(int x, int y, int w, int h)
    {
        std::vector<SkylineSegment> next;
        for (const SkylineSegment& s : segments_) {
            int end = s.x + s.width;
            if (end <= x || s.x >= x + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < x) next.push_back({s.x, s.y, x - s.x});
            // Adds the box's own segment once, at the first segment it overlaps; after that the
            // last entry ends beyond x and the test fails.
            if (next.empty() || next.back().x + next.back().width <= x) next.push_back({x, y + h, w});
            if (end > x + w) next.push_back({x + w, s.y, end - x - w});
        }
        // Merge neighbours of equal height so the search stays short.
        segments_.clear();
        for (const SkylineSegment& s : next) {
            if (!segments_.empty() && segments_.back().y == s.y) {
                segments_.back().width += s.width;
            } else {
                segments_.push_back(s);
            }
        }
    }

private:
    int width_, height_;
    std::vector<SkylineSegment> segments_;
};

// `canvas` is borrowed from the caller's pictures, which have to outlive the packing.
struct Item {
    std::string name;
    const Canvas* canvas;
    TrimmedPicture trimmed;
};

bool tryPack(std::vector<Item>& items, int sheetW, int sheetH, std::vector<Placement>& placements)
{
    // Padding only separates frames, so it may hang over the sheet's right and bottom edges.
    Skyline skyline(sheetW + kFramePadding, sheetH + kFramePadding);
    placements.assign(items.size(), Placement{});
    for (size_t i = 0; i < items.size(); ++i) {
        int w = items[i].trimmed.width + kFramePadding, h = items[i].trimmed.height + kFramePadding;
        Placement best;
        skyline.consider(w, h, false, best);
        // A tall picture is turned on its side where upright it finds no room, and a very tall
        // one also where turned it rests lower; everything else stays upright.
        if (h > w && (!best.found || h >= 2 * w)) {
            Placement turned;
            skyline.consider(h, w, true, turned);
            // On equal tops the picture stays upright.
            if (turned.found && (!best.found || turned.top < best.top)) best = turned;
        }
        // Earlier placements are not reconsidered; one picture without room rejects the whole
        // sheet size.
        if (!best.found) return false;
        // The space reserved has to be that of the turned picture.
        if (best.rotated) std::swap(w, h);
        skyline.place(best.x, best.y, w, h);
        placements[i] = best;
    }
    return true;
}

}  // namespace

TrimmedPicture trim(const Canvas& picture)
{
    int w = picture.width(), h = picture.height();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (picture.pixel(x, y).a == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {0, 0, w, h, 0, 0};  // nothing visible: keep the picture whole
    int tw = x1 - x0 + 1, th = y1 - y0 + 1;
    // Offsets are whole pixels only when the kept size has the parity of the source size.
    if ((w - tw) % 2 != 0) {
        if (x0 + tw < w)
            ++tw;
        else {
            --x0;
            ++tw;
        }
    }
    if ((h - th) % 2 != 0) {
        if (y0 + th < h)
            ++th;
        else {
            --y0;
            ++th;
        }
    }
    TrimmedPicture t{x0, y0, tw, th, 0, 0};
    // Distance from the source's centre to the kept part's centre, with x to the right and y
    // upwards. For x0 = 2, tw = 4, w = 10 it is (4 + 4 - 10) / 2 = -1; the same numbers vertically
    // give +1.
    t.offsetX = (2 * x0 + tw - w) / 2;
    t.offsetY = (h - 2 * y0 - th) / 2;
    return t;
}

bool packSheet(const std::vector<NamedCanvas>& pictures, PackedSheet& out, std::string& error)
{
    std::vector<Item> items;
    for (const NamedCanvas& p : pictures) items.push_back({p.name, p.canvas, trim(*p.canvas)});
    // Large pictures go first while the outline is still flat, and small ones fill what remains.
    // Ordering equal sizes by name makes the layout independent of the input order as long as
    // names are unique.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        int ha = std::max(a.trimmed.width, a.trimmed.height), hb = std::max(b.trimmed.width, b.trimmed.height);
        if (ha != hb) return ha > hb;
        return a.name < b.name;
    });
    // Candidate sheets from the smallest area up: power-of-two widths, heights in steps of 128.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 256; w <= kMaxSheetSide; w *= 2)
        for (int h = 128; h <= w; h += 128) sizes.push_back({w, h});
    // For equal areas the narrower sheet is tried first, so 256 x 256 comes before 512 x 128.
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
        return a.first * a.second < b.first * b.second ||
            (a.first * a.second == b.first * b.second && a.first < b.first);
    });
    std::vector<Placement> placements;
    int sheetW = 0, sheetH = 0;
    for (const auto& [w, h] : sizes) {
        if (tryPack(items, w, h, placements)) {
            sheetW = w, sheetH = h;
            break;
        }
    }
    // sheetW is still 0 only if no size worked; `out` has not been touched by then.
    if (sheetW == 0) {
        error = "the pictures do not fit one sheet of " + std::to_string(kMaxSheetSide) + " x " +
            std::to_string(kMaxSheetSide);
        return false;
    }
    out.image = Canvas(sheetW, sheetH);
    out.frames.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const TrimmedPicture& t = item.trimmed;
        Canvas piece = item.canvas->cropped(t.x, t.y, t.width, t.height);
        if (placements[i].rotated) piece = piece.rotatedClockwise();
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                out.image.setPixel(placements[i].x + x, placements[i].y + y, piece.pixel(x, y));
        // Width and height are those on the sheet, so they are swapped for a turned frame, and
        // padding is not included. Offsets and source size still refer to the upright picture.
        out.frames.push_back({item.name, placements[i].x, placements[i].y, piece.width(), piece.height(),
                              placements[i].rotated, t.offsetX, t.offsetY, item.canvas->width(),
                              item.canvas->height()});
    }
    std::sort(out.frames.begin(), out.frames.end(),
              [](const FrameInSheet& a, const FrameInSheet& b) { return a.name < b.name; });
    return true;
}

PlistDict sheetPlist(const PackedSheet& sheet, const std::string& textureFileName)
{
    PlistDict frames;
    for (const FrameInSheet& f : sheet.frames) {
        PlistDict frame = {
            {"x", {f.x}},
            {"y", {f.y}},
            {"width", {f.width}},
            {"height", {f.height}},
            {"rotated", {f.rotated}},
            {"offsetX", {f.offsetX}},
            {"offsetY", {f.offsetY}},
            {"sourceWidth", {f.sourceWidth}},
            {"sourceHeight", {f.sourceHeight}},
        };
        frames.push_back({f.name, {frame}});
    }
    PlistDict metadata = {
        {"textureFileName", {textureFileName}},
        {"size", {"{" + std::to_string(sheet.image.width()) + "," + std::to_string(sheet.image.height()) + "}"}},
    };
    return {{"frames", {frames}}, {"metadata", {metadata}}};
}

}  // namespace assetgen
