/*
 * Holds one user's record and applies updates to it. Score, gold, status and sort updates
 * overwrite just the fields they carry, while setUserDate and cleanData replace the whole record.
 * The getters read that same record, so they show the latest write.
 */
#include "entity/UserItem.h"

CUserItem::CUserItem() : m_UserData{} {}

CUserItem::CUserItem(const tagUserData& userData) : m_UserData(userData) {}

uint32_t CUserItem::getUserID() { return m_UserData.dwUserID; }

uint16_t CUserItem::getFaceID() { return m_UserData.wFaceID; }

// Points into the record itself, so the text changes with setUserDate or cleanData and the pointer
// dies with the item.
const char* CUserItem::getUserName() { return m_UserData.szName; }

int32_t CUserItem::getUserPlayCount()
{
    // Summed wide: the counters come from the server and may be anything.
    int64_t sum = 0;
    for (int32_t count : m_UserData.lGameCount) sum += count;
    return static_cast<int32_t>(sum);
}

// Hands out the live record: writes through this pointer change what the getters return.
tagUserData* CUserItem::getUserData() { return &m_UserData; }

uint16_t CUserItem::getChairID() { return m_UserData.wChairID; }

// Keeps the low 16 bits, so 0xFFFFFFFF is stored as 0xFFFF, which is USER_NO_CHAIR.
void CUserItem::setChairID(unsigned int chairID) { m_UserData.wChairID = static_cast<uint16_t>(chairID); }

uint16_t CUserItem::getTableID() { return m_UserData.wTableID; }

void CUserItem::setUserScore(const tagUserScore& score)
{
    m_UserData.wSortID = score.wSortID;
    m_UserData.lGold = score.lGold;
    m_UserData.lCoupon = score.lCoupon;
    for (int i = 0; i < 4; ++i) m_UserData.lGameCount[i] = score.lGameCount[i];
    m_UserData.lUserValue8 = score.lUserValue8;
}

void CUserItem::setUserGold(const tagUserGold& gold)
{
    m_UserData.lUserValue8 = gold.lUserValue8;
    m_UserData.lGold = gold.lGold;
    m_UserData.lCoupon = gold.lCoupon;
    m_UserData.dwUserValue7 = static_cast<uint32_t>(gold.lUserValue7);
}

void CUserItem::setUserStatus(const tagUserStatus& status)
{
    m_UserData.wTableID = status.wTableID;
    m_UserData.wChairID = status.wChairID;
    m_UserData.cbUserStatus = status.cbUserStatus;
}

void CUserItem::setUserSort(unsigned int sortID, EN_MatchStatus) { m_UserData.wSortID = static_cast<uint16_t>(sortID); }

void CUserItem::setUserMatchScore(unsigned int score) { m_UserData.lMatchScore = static_cast<int32_t>(score); }

bool CUserItem::IsActive() { return m_bActive; }

void CUserItem::setUserDate(const tagUserData& userData) { m_UserData = userData; }

void CUserItem::cleanData()
{
    m_UserData = tagUserData{};
    // Zero could be read as table 0 and chair 0, so the two markers must be set after the zeroing.
    m_UserData.wTableID = USER_NOT_AT_TABLE;
    m_UserData.wChairID = USER_NO_CHAIR;
}
