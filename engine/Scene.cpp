/*
 * Sets up a scene: the constructor fixes its anchor, then init takes the director's current window
 * size.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene::Scene()
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() { return finishCreate(new Scene()); }

bool Scene::init()
{
    setContentSize(Director::instance().getWinSize());
    return true;
}

}  // namespace engine
