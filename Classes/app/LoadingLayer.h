#pragma once
// The first scene: a spinner and a percentage while two workers, one after the other, decode
// the texture sheets (side by side on a small pool of its own) and register their sprite
// frames. The main thread hands the decoded sheets to the texture cache without copying them
// (only it may touch the cache's drawing side), restores the sound switch and has the session
// worker make the first connection to the login server, asking for the configuration.
// When the last sheet's frames are registered the start screen replaces it, and hears of a
// login server that could not be reached or broke the connection while loading showed.
//
// Progress is one increasing integer shared with the workers: 1 after set-up, 2 to 9 as the
// sheets are decoded, 10 to 16 and then 20 as their frames are registered.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/Layer.h"

namespace engine {
class Image;
class LabelTTF;
class Scene;
}  // namespace engine

class LoadingLayer : public engine::Layer {
public:
    static constexpr int kSheetCount = 8;
    static constexpr int kImagesDecoded = 9;
    static constexpr int kLoadingDone = 20;

    static LoadingLayer* create();
    // A new scene holding a new loading layer.
    static engine::Scene* scene();
    ~LoadingLayer() override;
    bool init() override;
    void update(float delta) override;

    // Worker entry points.
    static void loadImage();
    static void loadPlist();

    static int loadingStep() { return m_loadingStep; }
    int lastStepShown() const { return m_nLastStep; }
    const std::string& percentageText() const;

protected:
    LoadingLayer() = default;

private:
    void showStep(int step);
    void uploadDecodedSheets();
    static void releaseDecodedSheets();
    void connectAndAskForConfiguration();
    void reportLostFirstConnection();

    static std::atomic<int> m_loadingStep;
    // The decoded sheets in loading order; two spare slots stay empty.
    static std::array<engine::Image*, 10> m_pImageArray;

    // The configuration connect's outcome, for as long as this screen shows; an outcome that
    // comes later goes to the start screen directly.
    enum class FirstConnection { Pending, Made, Failed };
    std::shared_ptr<FirstConnection> m_firstConnection = std::make_shared<FirstConnection>(FirstConnection::Pending);

    int m_nLastStep = 0;
    engine::LabelTTF* m_pPercentLabel = nullptr;
    std::thread m_imageThread;
    std::thread m_plistThread;
};
