#include "app/LoadingLayer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/StoredSettings.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TextureMemory.h"
#include "msgDispatch/MsgDispatch.h"
#include "ui/StartLayer.h"
#include "ui/Widgets.h"

namespace {

struct Sheet {
    const char* image;
    const char* frames;
    int stepDecoded;
    int stepRegistered;
};

constexpr Sheet kSheets[LoadingLayer::kSheetCount] = {
    {"tov_userAndCard.png", "tov_userAndCard.plist", 2, 10},
    {"tov_uiAndTask.png", "tov_uiAndTask.plist", 3, 11},
    {"tov_gameRun.png", "tov_gameRun.plist", 4, 12},
    {"tov_gameOver.png", "tov_gameOver.plist", 5, 13},
    {"OpenGiftBox.png", "OpenGiftBox.plist", 6, 14},
    {"HallPic.png", "HallPic.plist", 7, 15},
    {"reward.png", "reward.plist", 8, 16},
    {"bangdingshouji.png", "bangdingshouji.plist", LoadingLayer::kImagesDecoded, LoadingLayer::kLoadingDone},
};

// The configuration request of the loading screen asks with this value.
constexpr std::uint32_t kConfigurationQuery = 1;

const engine::Color3B kPercentColour(254, 254, 254);

std::mt19937& percentJitter()
{
    static std::mt19937 generator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return generator;
}

int jitter(int below) { return static_cast<int>(percentJitter()() % static_cast<unsigned>(below)); }

std::string percent(int value) { return std::to_string(value) + "%"; }

// The start screen shows its connection prompt for it.
void postNetworkShut() { engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_NETWORKSHUT); }

long secondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
}

// Hands the sheets to the decoding pool as the main thread makes their images, largest first:
// the sheet that takes longest to decode starts first, while the main thread is still making
// room for the smaller ones.
class SheetHandOut {
public:
    struct Size {
        int width = 0;
        int height = 0;  // both 0 when the file is no PNG whose size could be read
    };

    // Main thread, before the pool starts: reads each sheet's size. Returns the round's number.
    int plan()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < LoadingLayer::kSheetCount; ++i) {
            bool opaque = false;
            if (!engine::Image::readStreamableSize(kSheets[i].image, m_sizes[i].width, m_sizes[i].height, opaque))
                m_sizes[i] = Size{};
            m_order[i] = i;
        }
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return area(a) > area(b); });
        m_ready = 0;
        m_taken = 0;
        m_cancelled = false;
        return ++m_round;
    }
    // Main thread: the next sheet that still needs its image in `round`, or -1.
    int nextToPrepare(int round) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (round != m_round || m_cancelled || m_ready >= LoadingLayer::kSheetCount) return -1;
        return m_order[m_ready];
    }
    Size size(int sheet) const { return m_sizes[sheet]; }
    // Main thread: that sheet's image is in its slot.
    void ready()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_ready;
        }
        m_changed.notify_all();
    }
    // Main thread: no more images come; workers waiting for one stop.
    void cancel()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
    }
    // Worker: the next sheet to decode once its image is there; -1 when every sheet is taken
    // or the round was cancelled.
    int next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_taken >= LoadingLayer::kSheetCount) return -1;
        const int position = m_taken++;
        m_changed.wait(lock, [&] { return m_ready > position || m_cancelled; });
        return m_ready > position ? m_order[position] : -1;
    }

private:
    long area(int sheet) const { return static_cast<long>(m_sizes[sheet].width) * m_sizes[sheet].height; }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<Size, LoadingLayer::kSheetCount> m_sizes{};
    std::array<int, LoadingLayer::kSheetCount> m_order{};
    int m_ready = 0;
    int m_taken = 0;
    bool m_cancelled = false;
    int m_round = 0;
};

SheetHandOut g_handOut;

LoadingLayer::LoginServerStart& loginServerStart()
{
    static LoadingLayer::LoginServerStart start;
    return start;
}

}  // namespace

std::atomic<int> LoadingLayer::m_loadingStep{0};
std::array<engine::Image*, 10> LoadingLayer::m_pImageArray{};

LoadingLayer* LoadingLayer::create() { return finishCreate(new LoadingLayer()); }

engine::Scene* LoadingLayer::scene()
{
    engine::Scene* scene = engine::Scene::create();
    LoadingLayer* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

LoadingLayer::~LoadingLayer()
{
    // A layer torn down mid-load (the program ends) still waits for its workers, which write
    // the shared progress and slots; those still waiting for a sheet's image stop.
    g_handOut.cancel();
    if (m_imageThread.joinable()) m_imageThread.join();
    if (m_plistThread.joinable()) m_plistThread.join();
    releaseDecodedSheets();
}

bool LoadingLayer::init()
{
    if (!engine::Layer::init()) return false;
    m_nLastStep = 0;
    m_loadingStep = 0;
    releaseDecodedSheets();
    const engine::Size window = engine::Director::instance().getWinSize();

    engine::Sprite* background = engine::Sprite::create("LoadingBG.jpg");
    engine::Sprite* spinner = engine::Sprite::create("Loading.png");
    m_pPercentLabel = ui::labelWithText(percent(jitter(10)), 18, kPercentColour);
    if (!background || !spinner || !m_pPercentLabel) return false;
    const engine::Size picture = background->getContentSize();
    background->setScale(window.width / picture.width, window.height / picture.height);
    background->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(background);
    const engine::Vec2 spinnerAt(window.width * 0.5f, window.height * 0.36f);
    spinner->setPosition(spinnerAt);
    addChild(spinner);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, -540)));
    m_pPercentLabel->setPosition(spinnerAt);
    addChild(m_pPercentLabel);

    m_nLastStep = 1;
    m_loadingStep = 1;

    engine::FileUtils& files = engine::FileUtils::instance();
    for (const char* folder : {"numbers", "music", "particle"}) files.addSearchPath(folder);

    // Each sheet is decoded straight into memory the renderer draws from, made here on the
    // main thread (only it may touch the renderer) while the pool already decodes the first.
    m_sheetRound = g_handOut.plan();
    m_imageThread = std::thread(&LoadingLayer::loadImage);
    // The largest sheet's memory now, so that its decoding starts at once; the others' between
    // frames.
    prepareNextSheet(m_sheetRound);
    prepareRemainingSheets();
    scheduleUpdate();

    const bool soundOn = stored_settings::soundOn(true);
    engine::log("music %s", soundOn ? "1" : "0");
    EntityMgr::instance()->m_bSoundOn = soundOn;

    connectWhenServerReady(false);
    return true;
}

void LoadingLayer::setLoginServerStart(LoginServerStart start) { loginServerStart() = std::move(start); }

void LoadingLayer::connectWhenServerReady(bool waitForIt)
{
    const LoginServerStart& start = loginServerStart();
    m_connectionPending = false;
    if (!start.ended || !start.finish) {
        connectAndAskForConfiguration();
        return;
    }
    if (!waitForIt && !start.ended()) {
        m_connectionPending = true;
        return;
    }
    if (start.finish()) connectAndAskForConfiguration();
}

void LoadingLayer::connectAndAskForConfiguration()
{
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    if (!dispatch) return;
    dispatch->askForConfiguration(kConfigurationQuery,
                                  [shown = std::weak_ptr<FirstConnection>(m_firstConnection)](bool connected) {
                                      if (const auto outcome = shown.lock()) {
                                          *outcome = connected ? FirstConnection::Made : FirstConnection::Failed;
                                          return;
                                      }
                                      if (!connected) postNetworkShut();
                                  });
}

void LoadingLayer::reportLostFirstConnection()
{
    const FirstConnection outcome = *m_firstConnection;
    m_firstConnection.reset();
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    // Made, then lost while no screen listened (the login server closed it or sent garbage).
    const bool lost = outcome == FirstConnection::Made && dispatch && !dispatch->isLoginServerConnected();
    if (outcome == FirstConnection::Failed || lost) postNetworkShut();
}

bool LoadingLayer::prepareNextSheet(int round)
{
    const int sheet = g_handOut.nextToPrepare(round);
    if (sheet < 0) return false;
    auto* image = new engine::Image();
    const SheetHandOut::Size size = g_handOut.size(sheet);
    if (size.width > 0) image->lendMemory(engine::TextureCache::instance().lendMemory(size.width, size.height));
    m_pImageArray[sheet] = image;
    g_handOut.ready();
    return true;
}

void LoadingLayer::prepareRemainingSheets() const
{
    // One sheet a task, between frames: making a large sheet's memory costs milliseconds (every
    // page of it is touched), all of them together more than a frame's share.
    for (int i = 1; i < kSheetCount; ++i)
        engine::MainThreadQueue::instance().postBetweenFrames([round = m_sheetRound] { prepareNextSheet(round); });
}

void LoadingLayer::loadImage()
{
    const auto start = std::chrono::steady_clock::now();
    // The sheets are decoded side by side on a small pool (decoding is all that loading waits
    // for), each as soon as the main thread has made its image, but the progress still passes
    // their steps in the table's order: a sheet's step is published only once it and every
    // sheet before it are decoded.
    std::array<std::atomic<bool>, kSheetCount> decoded{};
    std::mutex publishing;
    int published = 0;
    auto decodeSheets = [&] {
        for (int i = g_handOut.next(); i >= 0; i = g_handOut.next()) {
            // A sheet that cannot be decoded stays without a picture: its frames are then
            // refused when registered and every screen shows the fallback picture; loading
            // still finishes. Its image goes on the main thread with the others.
            m_pImageArray[i]->initWithImageFile(kSheets[i].image);
            decoded[i] = true;
            std::lock_guard<std::mutex> lock(publishing);
            while (published < kSheetCount && decoded[published]) m_loadingStep = kSheets[published++].stepDecoded;
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < std::min<unsigned>(cores, kSheetCount); ++i) pool.emplace_back(decodeSheets);
    decodeSheets();
    for (std::thread& worker : pool) worker.join();
    engine::log("loadImage:%ld", secondsSince(start));
    engine::MainThreadQueue::instance().wake();
}

void LoadingLayer::loadPlist()
{
    const auto start = std::chrono::steady_clock::now();
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    for (const Sheet& sheet : kSheets) {
        cache.addSpriteFramesWithFile(sheet.frames, sheet.image);
        m_loadingStep = sheet.stepRegistered;
    }
    engine::log("loadPlist:%ld", secondsSince(start));
    engine::MainThreadQueue::instance().wake();
}

void LoadingLayer::update(float)
{
    const int step = m_loadingStep;
    if (m_connectionPending) connectWhenServerReady(step == kLoadingDone);
    if (step == kLoadingDone) {
        m_pPercentLabel->setString("100%");
        unscheduleUpdate();
        releaseDecodedSheets();
        engine::Scene* start = engine::Scene::create();
        StartLayer* layer = StartLayer::create();
        if (!start || !layer) {
            engine::log("LoadingLayer: the start screen could not be built");
            return;
        }
        start->addChild(layer);
        engine::Director::instance().replaceScene(start);
        reportLostFirstConnection();
        return;
    }
    if (step == m_nLastStep) return;
    showStep(step);
    if (step == kImagesDecoded) {
        if (m_imageThread.joinable()) m_imageThread.join();
        uploadDecodedSheets();
        m_plistThread = std::thread(&LoadingLayer::loadPlist);
    }
}

void LoadingLayer::showStep(int step)
{
    // Each step owns a band of five so that the number only ever grows.
    m_pPercentLabel->setString(percent(step * 5 + jitter(5)));
    m_nLastStep = step;
}

const std::string& LoadingLayer::percentageText() const { return m_pPercentLabel->getString(); }

void LoadingLayer::uploadDecodedSheets()
{
    const auto start = std::chrono::steady_clock::now();
    engine::TextureCache& textures = engine::TextureCache::instance();
    for (int i = 0; i < kSheetCount; ++i)
        if (m_pImageArray[i] && m_pImageArray[i]->hasPicture())
            textures.adoptImage(*m_pImageArray[i], kSheets[i].image);
    engine::log("addUIImage:%ld", secondsSince(start));
}

void LoadingLayer::releaseDecodedSheets()
{
    for (engine::Image*& image : m_pImageArray) {
        if (image) image->release();
        image = nullptr;
    }
}
