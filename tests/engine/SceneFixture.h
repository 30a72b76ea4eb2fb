/*
 * Gives each test a freshly reset director that is already running an empty scene. Touch helpers
 * take design points, convert them to frame coordinates and hand them straight to the director's
 * dispatcher, while stepFrames moves time on by hand. Nothing happens between calls unless a test
 * steps.
 */
#pragma once
// A running scene on a reset director, with touches injected in design points (y up).

#include "engine/Director.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

namespace enginetest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::instance().reset();
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override { engine::Director::instance().reset(); }

    static engine::Vec2 toFrame(float x, float y)
    {
        return engine::Director::instance().convertToUI(engine::Vec2(x, y));
    }
    // The id ties a touch's begin, moves and end together, so pass the same one to all three.
    void touchBegan(float x, float y, int id = 0) { dispatcher().touchBegan(toFrame(x, y).x, toFrame(x, y).y, id); }
    void touchMoved(float x, float y, int id = 0) { dispatcher().touchMoved(toFrame(x, y).x, toFrame(x, y).y, id); }
    void touchEnded(float x, float y, int id = 0) { dispatcher().touchEnded(toFrame(x, y).x, toFrame(x, y).y, id); }
    void tap(float x, float y)
    {
        touchBegan(x, y);
        touchEnded(x, y);
    }
    void stepFrames(int count, float delta = 1.0f / 30)
    {
        for (int i = 0; i < count; ++i) engine::Director::instance().step(delta);
    }
    static engine::TouchDispatcher& dispatcher() { return engine::Director::instance().getTouchDispatcher(); }

    // Not retained here, so don't use it after the director has been reset.
    engine::Scene* scene = nullptr;
};

}  // namespace enginetest
