#pragma once
// The facts about a player that both servers put into their user records (the login reply
// and the room's user record), taken from a stored account or from a user in a room.
#include "server/common/GbText.h"

namespace zipai_server {

template <class Record, class User>
void fillUserRecord(Record& record, const User& user)
{
    record.wFaceID = user.faceId;
    record.dwUserID = user.userId;
    record.cbGender = user.gender;
    record.lGold = user.gold;
    record.lCoupon = user.coupons;
    record.szName = utf8ToGb(user.name);
}

}  // namespace zipai_server
