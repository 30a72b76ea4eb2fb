#include "app/LoadingLayer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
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
    // the shared progress and slots.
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

    m_imageThread = std::thread(&LoadingLayer::loadImage);
    scheduleUpdate();

    const bool soundOn = stored_settings::soundOn(true);
    engine::log("music %s", soundOn ? "1" : "0");
    EntityMgr::instance()->m_bSoundOn = soundOn;

    connectAndAskForConfiguration();
    return true;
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

void LoadingLayer::loadImage()
{
    const auto start = std::chrono::steady_clock::now();
    // The sheets are decoded side by side on a small pool (decoding is all that loading waits
    // for), but the progress still passes their steps in the table's order: a sheet's step is
    // published only once it and every sheet before it are decoded.
    std::array<std::atomic<bool>, kSheetCount> decoded{};
    std::atomic<int> nextSheet{0};
    std::mutex publishing;
    int published = 0;
    auto decodeSheets = [&] {
        for (int i = nextSheet++; i < kSheetCount; i = nextSheet++) {
            auto* image = new engine::Image();
            if (!image->initWithImageFile(kSheets[i].image)) {
                // Its frames are then refused when registered and every screen shows the
                // fallback picture; loading still finishes.
                image->release();
                image = nullptr;
            }
            m_pImageArray[i] = image;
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
}

void LoadingLayer::update(float)
{
    const int step = m_loadingStep;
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
        if (m_pImageArray[i]) textures.adoptImage(*m_pImageArray[i], kSheets[i].image);
    engine::log("addUIImage:%ld", secondsSince(start));
}

void LoadingLayer::releaseDecodedSheets()
{
    for (engine::Image*& image : m_pImageArray) {
        if (image) image->release();
        image = nullptr;
    }
}
