#pragma once
// A small sprite sheet written into a temporary asset folder: a 64 x 32 picture and its
// description with an upright frame "a.png" and a frame "b.png" turned in the sheet.

#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"

#include <string>
#include <vector>

namespace enginetest {

inline std::string frameEntry(const std::string& name, int x, int y, int w, int h, bool rotated, int offsetX,
                              int offsetY, int sourceW, int sourceH)
{
    auto integer = [](const char* key, int v) {
        return std::string("<key>") + key + "</key><integer>" + std::to_string(v) + "</integer>";
    };
    return "<key>" + name + "</key><dict>" + integer("x", x) + integer("y", y) + integer("width", w) +
        integer("height", h) + "<key>rotated</key>" + (rotated ? "<true/>" : "<false/>") + integer("offsetX", offsetX) +
        integer("offsetY", offsetY) + integer("sourceWidth", sourceW) + integer("sourceHeight", sourceH) + "</dict>";
}

inline std::string sheetDescription(const std::string& frames, const std::string& textureFile)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>" + textureFile +
        "</string></dict></dict></plist>";
}

// Asset root pointed at a fresh folder for the fixture's life.
class SheetFixture {
public:
    SheetFixture()
    {
        m_savedRoot = engine::FileUtils::instance().resourceRoot();
        engine::FileUtils::instance().setResourceRoot(dir.path());
        engine::Image picture;
        std::vector<unsigned char> pixels(64 * 32 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const int pixel = static_cast<int>(i / 4);
            pixels[i] = static_cast<unsigned char>(pixel % 64 * 4);
            pixels[i + 1] = static_cast<unsigned char>(pixel / 64 * 8);
            pixels[i + 2] = 0;
            pixels[i + 3] = 255;
        }
        picture.initWithRGBA(64, 32, pixels);
        picture.saveToPNG(dir.file("sheet.png"));
        // "b.png" is 10 wide and 20 high upright; turned in the sheet it takes 20 x 10.
        dir.write("sheet.plist",
                  sheetDescription(frameEntry("a.png", 0, 0, 30, 20, false, 1, -2, 32, 26) +
                                       frameEntry("b.png", 32, 4, 20, 10, true, 0, 0, 10, 20),
                                   "sheet.png"));
    }
    ~SheetFixture() { engine::FileUtils::instance().setResourceRoot(m_savedRoot); }

    supporttest::TempDir dir;

private:
    std::string m_savedRoot;
};

}  // namespace enginetest
