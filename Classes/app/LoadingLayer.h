#pragma once
// The first scene: a spinner and a percentage while two workers, one after the other, decode
// the texture sheets (side by side on a small pool of its own) and register their sprite
// frames. Each sheet is decoded straight into memory the renderer draws from when the renderer
// lends it (the main thread makes that memory, largest sheet first, while the pool already
// decodes), so the main thread's hand-over to the texture cache copies nothing and no sheet is
// ever held twice. The main thread also restores the sound switch and has the session worker
// make the first connection to the login server, asking for the configuration. When the last
// sheet's frames are registered the start screen replaces it, and hears of a login server that
// could not be reached or broke the connection while loading showed. The workers wake the frame
// loop when a step the main thread acts on is reached, so that costs no wait for the next frame.
//
// Progress is one increasing integer shared with the workers: 1 after set-up, 2 to 9 as the
// sheets are decoded, 10 to 16 and then 20 as their frames are registered.

#include <array>
#include <atomic>
#include <functional>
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

    // A host that starts its login server beside the loading (the desktop program's embedded
    // servers) says how far that start is. The first connection is then made once it has ended:
    // in set-up when it already has, otherwise in the first frame that finds it ended (the host
    // wakes the frame loop for that), and at the latest before the start screen replaces this
    // one; not at all when the server could not start. Called on the main thread: `ended` must
    // not block; `finish` waits for the end and answers whether the server is up.
    struct LoginServerStart {
        std::function<bool()> ended;
        std::function<bool()> finish;
    };
    // None by default: the login server is taken to be there already.
    static void setLoginServerStart(LoginServerStart start);

    static int loadingStep() { return m_loadingStep; }
    int lastStepShown() const { return m_nLastStep; }
    const std::string& percentageText() const;

protected:
    LoadingLayer() = default;

private:
    void showStep(int step);
    // Main thread: makes the image of the next sheet the pool waits for, decoded into the
    // renderer's own memory where it lends it; false when none is left in `round`.
    static bool prepareNextSheet(int round);
    void prepareRemainingSheets() const;
    void uploadDecodedSheets();
    static void releaseDecodedSheets();
    // The first connection, once the login server's start has ended (`waitForIt`: now).
    void connectWhenServerReady(bool waitForIt);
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
    bool m_connectionPending = false;
    int m_sheetRound = 0;
    engine::LabelTTF* m_pPercentLabel = nullptr;
    std::thread m_imageThread;
    std::thread m_plistThread;
};
