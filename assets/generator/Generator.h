// Generates every picture, sheet, particle effect and sound of the game from the committed lists.
// Everything is made and checked in memory first; files are written only when all of it
// succeeded, each one atomically, so a refused run leaves the previous output untouched.
#pragma once

#include <string>

namespace assetgen {

struct GeneratorOptions {
    std::string listFolder;  // holds pictures.txt, sounds.txt and particles.txt
    std::string outputFolder;
    std::string fontPath;
};

struct GeneratorReport {
    int pictures = 0;
    int sheets = 0;
    int files = 0;
    int sounds = 0;
    int particles = 0;
    bool spokenVoices = false;  // false: the voices are synthesised stand-ins
};

bool generateAssets(const GeneratorOptions& options, GeneratorReport& report, std::string& error);

}  // namespace assetgen
