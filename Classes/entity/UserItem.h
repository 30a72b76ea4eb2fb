#pragma once
// User items: how the room keeps each user it was told about.

#include <cstdint>

#include "entity/UserData.h"

// Match status passed along with a sort value; the client does not use it.
enum EN_MatchStatus : uint8_t { MATCH_STATUS_NONE = 0 };

class IUserItem {
public:
    virtual uint32_t getUserID() = 0;
    virtual uint16_t getFaceID() = 0;
    virtual const char* getUserName() = 0;
    virtual int32_t getUserPlayCount() = 0;
    virtual tagUserData* getUserData() = 0;
    virtual uint16_t getChairID() = 0;
    virtual void setChairID(unsigned int chairID) = 0;
    virtual uint16_t getTableID() = 0;
    virtual void setUserScore(const tagUserScore& score) = 0;
    virtual void setUserGold(const tagUserGold& gold) = 0;
    virtual void setUserStatus(const tagUserStatus& status) = 0;
    virtual void setUserSort(unsigned int sortID, EN_MatchStatus matchStatus) = 0;
    virtual void setUserMatchScore(unsigned int score) = 0;
    // The room owns its items through this interface and deletes them through it.
    virtual ~IUserItem() = default;
};

class CUserItem : public IUserItem {
public:
    CUserItem();
    explicit CUserItem(const tagUserData& userData);

    uint32_t getUserID() override;
    uint16_t getFaceID() override;
    const char* getUserName() override;
    int32_t getUserPlayCount() override;
    tagUserData* getUserData() override;
    uint16_t getChairID() override;
    void setChairID(unsigned int chairID) override;
    uint16_t getTableID() override;
    void setUserScore(const tagUserScore& score) override;
    void setUserGold(const tagUserGold& gold) override;
    void setUserStatus(const tagUserStatus& status) override;
    void setUserSort(unsigned int sortID, EN_MatchStatus matchStatus) override;
    void setUserMatchScore(unsigned int score) override;
    ~CUserItem() override = default;
    virtual bool IsActive();

    void setUserDate(const tagUserData& userData);
    // Zeroes the record and leaves the user at no table and no chair.
    void cleanData();

private:
    tagUserData m_UserData;
    bool m_bActive = false;
};
