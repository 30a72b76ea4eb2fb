/*
 * Loads a recorded hand and, if it is accepted, hands LoadingLayer a maker for the replay screen.
 */
#include "app/ReplayLaunch.h"

#include "app/LoadingLayer.h"
#include "engine/Director.h"
#include "tov/ReplayControls.h"
#include "tov/ReplayFile.h"

bool prepareReplayLaunch(const std::string& path, std::string& error)
{
    ReplayHand hand;
    const ReplayReadResult read = loadReplayFile(path, hand);
    if (!read.ok()) {
        error = read.message;
        return false;
    }
    // The maker keeps its own copy of the hand, independent of this function's local.
    LoadingLayer::setFirstScreen(
        [hand] { return ReplayControls::openReplay(hand, [] { engine::Director::instance().end(); }); });
    return true;
}
