/*
 * Feeds a recorded hand, entry by entry and in file order, into a table by calling its message
 * handlers directly. m_nNext is the cursor and m_fClock the replay time; advancing, stepping and
 * playing to the end differ in how far they move the cursor, and all deliver through deliverNext.
 * Until restart has succeeded once there is no table and these calls deliver nothing. The room
 * frame is shared state reached through EntityMgr, and a restart empties it.
 */
#include "tov/ReplayPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/EntityMgr.h"
#include "core/Payloads.h"
#include "engine/Log.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "protocol/ByteStream.h"
#include "protocol/RoomProtocol.h"
#include "tov/SceneControl.h"
#include "tov/SceneLogic.h"

namespace {

RoomFrame* room() { return EntityMgr::instance()->getRoomFrame(); }

// These two kinds end a step in stepOneAction; the others are passed through on the way to one.
bool isMessage(const ReplayEntry& entry)
{
    return entry.kind == ReplayEntryKind::GameMessage || entry.kind == ReplayEntryKind::SceneMessage;
}

}  // namespace

ReplayPlayer::ReplayPlayer(ReplayHand hand) : m_Hand(std::move(hand)) {}

ReplayPlayer::~ReplayPlayer()
{
    if (m_pTable) m_pTable->release();
}

double ReplayPlayer::lengthSeconds() const
{
    // The last entry's time stands for the length: 12500 milliseconds give 12.5 seconds.
    return m_Hand.entries.empty() ? 0 : m_Hand.entries.back().milliseconds / 1000.0;
}

// The local player is entered twice, as the frame's own user and among its users, so that a lookup
// by user id finds him too.
void ReplayPlayer::seatLocalPlayer(const tagUserData& user)
{
    RoomFrame* frame = room();
    if (!frame) return;
    frame->setMeUserItem(new CUserItem(user));
    frame->insertItem(user);
}

bool ReplayPlayer::restart()
{
    m_nNext = 0;
    m_fClock = 0;
    // The room holds the recorded players only: whatever it held belongs to no replay.
    if (RoomFrame* frame = room()) frame->reset();
    // Looked up ahead of its turn so that the table is built with the local player already in the
    // room. The same entry is delivered again when the cursor reaches it.
    const auto local = std::find_if(m_Hand.entries.begin(), m_Hand.entries.end(),
                                    [](const ReplayEntry& e) { return e.kind == ReplayEntryKind::LocalPlayer; });
    if (local != m_Hand.entries.end()) seatLocalPlayer(local->user);

    SceneControl* table = SceneControl::createForReplay();
    if (!table) {
        engine::log("replay: the table could not be built");
        return false;
    }
    // The player holds its own reference, given back by the next restart or by the destructor.
    table->retain();
    if (m_pTable) m_pTable->release();
    m_pTable = table;
    if (onTable) onTable(*table);
    return true;
}

// An index past the end becomes the fastest speed: 9 gives 3, which is 4x.
void ReplayPlayer::setSpeedIndex(size_t index) { m_nSpeed = std::min(index, kSpeedCount - 1); }

void ReplayPlayer::deliver(const ReplayEntry& entry)
{
    RoomFrame* frame = room();
    switch (entry.kind) {
        case ReplayEntryKind::GameMessage: {
            tagGameBuffer message;
            message.wSubCmdID = entry.code;
            message.dwDataSize = static_cast<uint32_t>(std::min(entry.payload.size(), sizeof message.cbData));
            // An empty payload may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (message.dwDataSize) std::memcpy(message.cbData, entry.payload.data(), message.dwDataSize);
            m_pTable->onMessageGame(&message);
            break;
        }
        case ReplayEntryKind::SceneMessage: {
            tagSceneBuffer scene;
            scene.cbGameStatus = static_cast<uint8_t>(entry.code);
            scene.dwDataSize = static_cast<uint32_t>(std::min(entry.payload.size(), sizeof scene.cbData));
            if (scene.dwDataSize) std::memcpy(scene.cbData, entry.payload.data(), scene.dwDataSize);
            m_pTable->onMessageScene(&scene);
            break;
        }
        case ReplayEntryKind::SeatedPlayer: {
            if (!frame) break;
            // The room must hold the new record first, because onUpdateTable receives just the
            // user id and looks the rest up there.
            frame->insertItem(entry.user);
            tagUserBuffer update;
            update.dwUserID = entry.user.dwUserID;
            m_pTable->onUpdateTable(&update);
            // A player who left the room is gone from it once the table has hidden him.
            if (entry.user.cbUserStatus == protocol::US_NULL) frame->removeItem(entry.user.dwUserID);
            break;
        }
        case ReplayEntryKind::LocalPlayer: seatLocalPlayer(entry.user); break;
        // Changes the room alone; unlike a seated player, the table is not told.
        case ReplayEntryKind::RoomUser:
            if (frame) frame->insertItem(entry.user);
            break;
        case ReplayEntryKind::CarriedOver: {
            protocol::ByteReader values(entry.payload);
            const int32_t cellScore = values.i32();
            const int32_t prefetchDelay = values.i32();
            // Both values are read before the check, so a short payload changes neither.
            if (values.ok()) {
                SceneControl::m_SceneData.nCellScore = cellScore;
                SceneControl::m_SceneData.nPrefetchDelay = prefetchDelay;
            }
            break;
        }
        case ReplayEntryKind::Request:
            if (SceneLogic* logic = m_pTable->getSceneLogic())
                logic->replayRequest(entry.code, entry.payload.data(), entry.payload.size());
            break;
    }
    if (onEntry) onEntry(entry);
}

void ReplayPlayer::deliverNext()
{
    // The cursor moves before delivery, so position() inside onEntry already counts this entry.
    // Callers check atEnd first, as the index is not checked here.
    const ReplayEntry& entry = m_Hand.entries[m_nNext++];
    // A step taken early pulls the clock forward, while an overdue entry never turns it back: at
    // 2.0 s an entry of 3500 ms sets 3.5, and one of 1990 ms leaves 2.0.
    m_fClock = std::max(m_fClock, entry.milliseconds / 1000.0);
    deliver(entry);
}

// With a seated player, a game message, a request and another game message waiting, one step
// delivers the first three and stops before the fourth.
void ReplayPlayer::stepOneAction()
{
    m_bPlaying = false;
    if (!m_pTable) return;
    while (!atEnd()) {
        const bool message = isMessage(m_Hand.entries[m_nNext]);
        deliverNext();
        if (message) break;
    }
    // What the player asked in answer to that message belongs to the same step.
    while (!atEnd() && m_Hand.entries[m_nNext].kind == ReplayEntryKind::Request) deliverNext();
}

void ReplayPlayer::advance(float seconds)
{
    if (!m_pTable || !isPlaying()) return;
    // The speed scales the time that passes, not the entries' times: a frame of 0.016 s at 4x adds
    // 0.064 s. One frame may therefore deliver several entries.
    m_fClock += seconds * speed();
    // Times are kept in whole milliseconds: an entry is due in the frame whose time rounds to it.
    const long long now = std::llround(m_fClock * 1000);
    while (!atEnd() && m_Hand.entries[m_nNext].milliseconds <= now) deliverNext();
}

// Works while paused as well, and leaves the playing flag and the speed as they were.
void ReplayPlayer::playToEnd()
{
    if (!m_pTable) return;
    while (!atEnd()) deliverNext();
}
