// Particle effect descriptions for the engine's particle system.
#pragma once

#include "Plist.h"

#include <string>

namespace assetgen {

// The effect of a style (sparkle, glow, burst or trail); false (with `error`) for an unknown style.
bool particlePlist(const std::string& style, const std::string& textureFileName, PlistDict& out, std::string& error);

}  // namespace assetgen
