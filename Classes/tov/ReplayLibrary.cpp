/*
 * Keeps recorded hands as files in one folder and turns them into the short entries a list shows.
 * Saving picks an unused name built from the hand's start time, writes the file and then deletes
 * the oldest ones; listing loads the kept files newest first and reduces each to a summary or a
 * refusal. No index is held in memory: the folder's listing is the index, and the order of the
 * names stands for age, so naming, sorting and pruning have to agree.
 */
#include "tov/ReplayLibrary.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserSettings.h"
#include "protocol/ByteStream.h"
#include "protocol/GameProtocol.h"

namespace replay_library {
namespace {

constexpr char kPrefix[] = "hand-";
constexpr char kSuffix[] = ".zpr";

// The length must exceed both parts together: "hand-.zpr" has 9 characters, 5 + 4, and is refused
// because nothing stands between them. This also keeps the subtraction for the suffix from
// wrapping on short names.
bool isReplayName(const std::string& name)
{
    const std::string prefix = kPrefix, suffix = kSuffix;
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kept files' names, oldest first.
std::vector<std::string> keptNames(const std::string& where)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (DIR* dir = opendir(where.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (isReplayName(entry->d_name)) names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order. Sorting as text gives time order because the stamp runs from year
    // to second with zero-padded fields.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder must end with '/', since the name is simply appended. A start of 0 gives
// "hand-19700101-000000-000.zpr", and a second hand with the same start gets "-001".
std::string nameFor(const std::string& where, uint32_t startedSeconds)
{
    const std::time_t started = startedSeconds;
    std::tm utc{};
    gmtime_r(&started, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // Several hands may start within one second (tests do): a serial keeps them apart and in
    // order.
    for (int serial = 0;; ++serial) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s-%03d%s", kPrefix, stamp, serial, kSuffix);
        const std::string path = where + name;
        if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
            std::fclose(existing);
            continue;
        }
        return path;
    }
}

// A file that cannot be read still tells by its name when its hand started.
uint32_t startedByName(const std::string& name)
{
    std::tm utc{};
    // sizeof counts the closing null, so 6 - 1 skips the five characters of "hand-". Parsing stops
    // after the seconds and leaves the serial and suffix unread.
    const char* stamp = name.c_str() + sizeof kPrefix - 1;
    if (!strptime(stamp, "%Y%m%d-%H%M%S", &utc)) return 0;
    // timegm reads the fields as UTC, undoing gmtime_r in nameFor; mktime would shift the time by
    // the local zone.
    const std::time_t started = timegm(&utc);
    return started < 0 ? 0 : static_cast<uint32_t>(started);
}

void removeOldest(const std::string& where)
{
    const std::vector<std::string> names = keptNames(where);
    // Adding to i avoids size() - kReplaysKept, which would wrap with fewer than 50 files. With 52
    // names, i = 0 and 1 pass the test and the two oldest go.
    for (size_t i = 0; i + kReplaysKept < names.size(); ++i) std::remove((where + names[i]).c_str());
}

}  // namespace

// Beside the stored user settings, in the data folder: a test that gives the settings a
// folder of their own gets the replays there too.
std::string folder()
{
    const std::string settings = engine::UserSettings::instance().filePath();
    const size_t slash = settings.rfind('/');
    const std::string data =
        slash == std::string::npos ? engine::FileUtils::instance().writablePath() : settings.substr(0, slash + 1);
    // Without this check the path would become "replays/" relative to the working directory.
    if (data.empty()) return {};
    const std::string where = data + "replays/";
    return engine::FileUtils::createDirectories(where) ? where : std::string();
}

bool saveHand(const ReplayHand& hand, std::string& savedPath, std::string& error)
{
    const std::string where = folder();
    if (where.empty()) {
        error = "no data folder for replays";
        return false;
    }
    const std::string path = nameFor(where, hand.startedSeconds);
    // A failed write returns before anything is removed, so it costs no older hand, and savedPath
    // stays as the caller had it.
    if (!saveReplayFile(path, hand, error)) return false;
    savedPath = path;
    removeOldest(where);
    return true;
}

namespace {

// The cell score a scene or game message gives the table; false for one that gives none.
bool cellScoreOf(const ReplayEntry& entry, int32_t& cellScore)
{
    const uint8_t* data = entry.payload.data();
    const size_t size = entry.payload.size();
    if (entry.kind == ReplayEntryKind::SceneMessage && entry.code == protocol::GS_PLAYING) {
        protocol::CMD_S_StatusPlay scene;
        if (!protocol::CMD_S_StatusPlay::decode(data, size, scene)) return false;
        cellScore = scene.lCellScore;
        return true;
    }
    if (entry.kind == ReplayEntryKind::CarriedOver) {
        // The payload holds two i32 values, of which the cell score is the first; the delay after
        // it is not needed here.
        protocol::ByteReader values(entry.payload);
        cellScore = values.i32();
        return values.ok();
    }
    protocol::CMD_S_CellScore cell;
    return entry.kind == ReplayEntryKind::GameMessage && entry.code == protocol::SUB_S_CELL_SCORE &&
        protocol::CMD_S_CellScore::decode(data, size, cell) && cell.tableCellScore(cellScore);
}

}  // namespace

// Goes through the entries once in file order, so a later cell score or result replaces an earlier
// one.
RecentReplay summarise(const std::string& path, const ReplayHand& hand)
{
    RecentReplay summary;
    summary.path = path;
    summary.startedSeconds = hand.startedSeconds;
    uint16_t ownChair = USER_NO_CHAIR;
    for (const ReplayEntry& entry : hand.entries) {
        // The chair is tracked as the entries pass, so a result is read with the chair last
        // recorded before it.
        if (entry.kind == ReplayEntryKind::LocalPlayer) ownChair = entry.user.wChairID;
        cellScoreOf(entry, summary.cellScore);
        protocol::CMD_S_GameEnd end;
        if (entry.kind != ReplayEntryKind::GameMessage || entry.code != protocol::SUB_S_GAME_END ||
            !protocol::CMD_S_GameEnd::decode(entry.payload.data(), entry.payload.size(), end))
            continue;
        summary.hasResult = true;
        summary.drawn = end.wWinUser == protocol::INVALID_CHAIR_ID;
        // A chair beyond the score array gives 0 instead of reading past its end.
        summary.score = ownChair < end.lGameScore.size() ? end.lGameScore[ownChair] : 0;
    }
    return summary;
}

std::vector<RecentReplay> recentHands()
{
    std::vector<RecentReplay> hands;
    const std::string where = folder();
    if (where.empty()) return hands;
    std::vector<std::string> names = keptNames(where);
    std::reverse(names.begin(), names.end());
    for (const std::string& name : names) {
        ReplayHand hand;
        const ReplayReadResult read = loadReplayFile(where + name, hand);
        if (read.ok()) {
            hands.push_back(summarise(where + name, hand));
            continue;
        }
        engine::log("replays: %s refused: %s", name.c_str(), read.message.c_str());
        RecentReplay refused;
        refused.path = where + name;
        // The refusal travels with the entry, so the list can show its reason. A refused file
        // leaves the hand unfilled, which is why the start time comes from the name.
        refused.read = read;
        refused.startedSeconds = startedByName(name);
        hands.push_back(std::move(refused));
    }
    return hands;
}

}  // namespace replay_library
