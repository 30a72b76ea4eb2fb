#pragma once
// The connects of the start screen, the login dialog and the lobby. Each queues one job on
// the dispatcher's session worker and returns at once: the job connects, sends the first
// request of the fresh connection and ends. What the screens must hear of it (the waiting
// layer's end, a failed connect) and what the main thread owns (the list of accounts used) is
// handed to the main thread through the engine's MainThreadQueue and happens there at the
// start of a later frame, never on the worker.
//
// A job owns the dispatcher's connection from its connect to the end of its work, so the
// main thread's pump neither reads a connection being replaced nor handles a reply before
// the job finished what follows its request.
//
// Each returns false when the job could not be queued (no dispatcher, or it is being
// destroyed); nothing happens then.

#include <cstdint>
#include <functional>
#include <string>

namespace session_connect {

// Account login (quick start with a saved account, or the login dialog).
bool logInAccount(const std::string& account, const std::string& password, bool fromDialog);

// Registration (guest quick start, or the registration dialog).
bool registerAccount(const std::string& account, const std::string& password, std::uint16_t face, std::uint8_t gender,
                     bool fromDialog);

// The lobby entering a game: connects to the listed game server, sends the game-server login
// and asks the room frame to queue once that login is accepted. A failure is only logged; the
// table finds out through its own connection check.
bool enterGameServer();

// The phone-binding dialog: closes the login connection, connects again and sends the binding
// of `phone` to the account `userId` (which also stores the number as the one last sent).
// `outcome` hears on the main thread whether the request went out.
bool bindPhone(std::uint32_t userId, const std::string& phone, std::function<void(bool sent)> outcome);

}  // namespace session_connect
