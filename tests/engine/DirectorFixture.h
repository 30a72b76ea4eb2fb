#pragma once
// A clean director for every test, at the game's 30 frames a second, with helpers to step
// frames and to count destructions.

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest {

constexpr float kFrame = 1.0f / 30;

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        director().reset();
        director().setAnimationInterval(kFrame);
    }
    void TearDown() override { director().reset(); }

    static engine::Director& director() { return engine::Director::instance(); }

    static void stepFrames(int frames, float delta = kFrame)
    {
        for (int i = 0; i < frames; ++i) director().step(delta);
    }

    // A running scene to put nodes in.
    static engine::Scene* runScene()
    {
        engine::Scene* scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene;
    }
};

// Counts its destructions in the given counter.
class CountedNode : public engine::Node {
public:
    static CountedNode* create(int* destroyed) { return finishCreate(new CountedNode(destroyed)); }
    ~CountedNode() override { ++*m_destroyed; }

private:
    explicit CountedNode(int* destroyed) : m_destroyed(destroyed) {}
    int* m_destroyed;
};

// Writes each lifecycle callback it receives, prefixed by its name, into a shared log.
class LoggingScene : public engine::Scene {
public:
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log)
    {
        return finishCreate(new LoggingScene(name, log));
    }
    void onEnter() override
    {
        engine::Scene::onEnter();
        m_log->push_back(m_name + ".enter");
    }
    void onEnterTransitionDidFinish() override
    {
        engine::Scene::onEnterTransitionDidFinish();
        m_log->push_back(m_name + ".enterFinished");
    }
    void onExitTransitionDidStart() override
    {
        engine::Scene::onExitTransitionDidStart();
        m_log->push_back(m_name + ".exitStarted");
    }
    void onExit() override
    {
        engine::Scene::onExit();
        m_log->push_back(m_name + ".exit");
    }
    ~LoggingScene() override { m_log->push_back(m_name + ".destroyed"); }

private:
    LoggingScene(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    std::vector<std::string>* m_log;
};

}  // namespace enginetest
