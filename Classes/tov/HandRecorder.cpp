/*
 * Collects what happens at a table as a list of timed entries and hands that list to the replay
 * library when the hand is finished. Every recording method builds an entry and passes it to add,
 * which stamps the time. Two flags steer the life of a hand: m_bDealt says there is something
 * worth saving, m_bSaved that finishHand has already run for it. After that, further entries go
 * into the same hand until the next game start message calls beginHand.
 */
#include "tov/HandRecorder.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "protocol/ByteStream.h"
#include "protocol/GameProtocol.h"
#include "tov/ReplayLibrary.h"

HandRecorder::HandRecorder() : HandRecorder([] { return engine::Director::instance().getTotalTime(); }) {}

HandRecorder::HandRecorder(Clock clock) : m_Clock(std::move(clock)) { beginHand(); }

// A table leaving with a hand under way keeps what was played of it.
HandRecorder::~HandRecorder() { finishHand(); }

void HandRecorder::beginHand()
{
    // The start time is set before the users are added, as their entries are timed against it.
    m_fStartSeconds = m_Clock();
    m_Hand = ReplayHand{};
    m_Hand.startedSeconds = static_cast<uint32_t>(std::time(nullptr));
    // m_bSaved has to be cleared before addUser: otherwise add would write the new hand over the
    // file of the last one.
    m_bDealt = m_bSaved = false;
    // Goes straight to addUser, since localPlayer would skip an unchanged record and the new hand
    // would lack it.
    if (m_bHasLocal) addUser(ReplayEntryKind::LocalPlayer, m_LastLocal);
    for (const auto& seated : m_SeatedPlayers) addUser(ReplayEntryKind::SeatedPlayer, seated.second);
}

uint32_t HandRecorder::now() const
{
    // Clock seconds become milliseconds: 1.5 seconds after the start gives 1500. A clock that ran
    // backwards gives 0.
    const double elapsed = (m_Clock() - m_fStartSeconds) * 1000.0;
    return elapsed <= 0 ? 0 : static_cast<uint32_t>(std::lround(std::min(elapsed, 4.0e9)));
}

void HandRecorder::add(ReplayEntry entry)
{
    // A full hand drops further entries silently, and its file is not written again either.
    if (m_Hand.entries.size() >= kReplayMaxEntries) return;
    entry.milliseconds = now();
    m_Hand.entries.push_back(std::move(entry));
    // What follows the settlement (its notices, tasks, players leaving) is still shown on the
    // hand's last frames: the kept file follows it.
    if (m_bSaved && !m_strLastSaved.empty()) {
        std::string error;
        if (!saveReplayFile(m_strLastSaved, m_Hand, error)) engine::log("replays: hand not kept: %s", error.c_str());
    }
}

void HandRecorder::addUser(ReplayEntryKind kind, const tagUserData& user)
{
    ReplayEntry entry;
    entry.kind = kind;
    entry.user = user;
    add(std::move(entry));
}

void HandRecorder::gameMessage(uint16_t subCmdId, const uint8_t* data, size_t size)
{
    if (subCmdId == protocol::SUB_S_GAME_START) {
        // Comes before the entry is built, so the start message becomes part of the new hand.
        if (m_bSaved) beginHand();
        m_bDealt = true;
    }
    ReplayEntry entry;
    entry.kind = ReplayEntryKind::GameMessage;
    entry.code = subCmdId;
    entry.payload.assign(data, data + std::min(size, kReplayMaxPayload));
    add(std::move(entry));
}

// The status travels as the entry's code. With any other status the scene is recorded, but does
// not by itself make the hand worth saving.
void HandRecorder::sceneMessage(uint8_t gameStatus, const uint8_t* data, size_t size)
{
    // A restored table is a hand under way too.
    if (gameStatus == protocol::GS_PLAYING) m_bDealt = true;
    ReplayEntry entry;
    entry.kind = ReplayEntryKind::SceneMessage;
    entry.code = gameStatus;
    entry.payload.assign(data, data + std::min(size, kReplayMaxPayload));
    add(std::move(entry));
}

void HandRecorder::seatedPlayer(const tagUserData& user)
{
    m_SeatedPlayers[user.dwUserID] = user;
    addUser(ReplayEntryKind::SeatedPlayer, user);
}

void HandRecorder::localPlayer(const tagUserData& user)
{
    // Compares the whole record byte by byte, so a change in any field counts.
    if (m_bHasLocal && std::memcmp(&user, &m_LastLocal, sizeof user) == 0) return;
    m_bHasLocal = true;
    m_LastLocal = user;
    addUser(ReplayEntryKind::LocalPlayer, user);
}

void HandRecorder::roomUser(const tagUserData& user) { addUser(ReplayEntryKind::RoomUser, user); }

void HandRecorder::request(uint16_t subCmdId, const void* data, size_t size)
{
    ReplayEntry entry;
    entry.kind = ReplayEntryKind::Request;
    entry.code = subCmdId;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A request without data is recorded with an empty payload, whatever its size says.
    if (bytes) entry.payload.assign(bytes, bytes + std::min(size, kReplayMaxPayload));
    add(std::move(entry));
}

void HandRecorder::carriedOver(int32_t cellScore, int32_t prefetchDelay)
{
    protocol::ByteWriter values;
    // The payload has no field names, so a reader has to take the two values in this order.
    values.i32(cellScore);
    values.i32(prefetchDelay);
    ReplayEntry entry;
    entry.kind = ReplayEntryKind::CarriedOver;
    entry.payload = values.take();
    add(std::move(entry));
}

void HandRecorder::finishHand()
{
    if (!m_bDealt || m_bSaved) return;
    // Set before saving, so a hand that could not be saved is only logged and a second call, such
    // as the destructor's, does not try again.
    m_bSaved = true;
    std::string error;
    if (!replay_library::saveHand(m_Hand, m_strLastSaved, error))
        engine::log("replays: hand not kept: %s", error.c_str());
}
