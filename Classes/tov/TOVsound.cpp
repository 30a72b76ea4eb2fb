#include "tov/TOVsound.h"

#include "core/EntityMgr.h"
#include "engine/AudioEngine.h"

void playSound(const std::string& name, bool loop)
{
    if (EntityMgr::instance()->m_bSoundOn) engine::AudioEngine::instance().playEffect(name, loop);
}

namespace TOVsound {

void SceneCutMusic() { playSound("talk19.mp3"); }

}  // namespace TOVsound
