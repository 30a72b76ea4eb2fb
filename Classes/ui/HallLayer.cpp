#include "ui/HallLayer.h"

#include "engine/Director.h"
#include "engine/Scene.h"

HallLayer* HallLayer::create() { return finishCreate(new HallLayer()); }

HallLayer* HallLayer::replaceRunningScene(int fromSource)
{
    engine::Scene* scene = engine::Scene::create();
    HallLayer* hall = create();
    if (!scene || !hall) return nullptr;
    hall->setFromSource(fromSource);
    scene->addChild(hall);
    engine::Director::instance().replaceScene(scene);
    return hall;
}
