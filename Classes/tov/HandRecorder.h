#pragma once
// Records the hand a table lives through for the replay library: what the table receives
// (game messages, game scenes, player updates) and what the local player asks, each with its
// time since the table was made. The table's controller and logic call it where they receive
// and send; it never changes what they do. A hand is saved at its settlement, or when the
// table goes away with a dealt hand unfinished; what the table still receives after the
// settlement is added to the same file, until the next deal starts another.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "entity/UserData.h"
#include "tov/ReplayFile.h"

class HandRecorder {
public:
    // Seconds on the table's clock (the director's time, stepped with the frames).
    using Clock = std::function<double()>;

    HandRecorder();
    explicit HandRecorder(Clock clock);
    ~HandRecorder();
    HandRecorder(const HandRecorder&) = delete;
    HandRecorder& operator=(const HandRecorder&) = delete;

    void gameMessage(uint16_t subCmdId, const uint8_t* data, size_t size);
    void sceneMessage(uint8_t gameStatus, const uint8_t* data, size_t size);
    // A player update the table showed, with the record it showed.
    void seatedPlayer(const tagUserData& user);
    // The local player's own record; noted only when it changed.
    void localPlayer(const tagUserData& user);
    // A user's record as the room holds it, without anything shown.
    void roomUser(const tagUserData& user);
    void request(uint16_t subCmdId, const void* data, size_t size);
    // What the table's record keeps from the hand before it.
    void carriedOver(int32_t cellScore, int32_t prefetchDelay);

    // Saves a dealt hand not saved yet; a later deal at the same table starts a new one.
    void finishHand();
    // The file of the last hand saved; empty before one was.
    const std::string& lastSavedPath() const { return m_strLastSaved; }

private:
    void add(ReplayEntry entry);
    void addUser(ReplayEntryKind kind, const tagUserData& user);
    uint32_t now() const;
    void beginHand();

    Clock m_Clock;
    double m_fStartSeconds = 0;
    ReplayHand m_Hand;
    bool m_bDealt = false;
    bool m_bSaved = false;
    bool m_bHasLocal = false;
    tagUserData m_LastLocal{};
    // The latest update of every seated player, carried into the next hand at this table.
    std::map<uint32_t, tagUserData> m_SeatedPlayers;
    std::string m_strLastSaved;
};
