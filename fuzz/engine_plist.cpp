// Property lists describe sprite sheets and particle effects; a damaged one must be refused,
// never crash the reader or hand back half-read values.

#include "engine/ParticleSystem.h"
#include "engine/PlistReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::PlistResult result = engine::parsePlist(text);
    if (!result.root) return 0;
    engine::ParticleDescription description;
    const std::string problem = engine::ParticleDescription::read(*result.root, description);
    if (problem.empty() && (description.maxParticles == 0 || description.textureFileName.empty())) __builtin_trap();
    return 0;
}
