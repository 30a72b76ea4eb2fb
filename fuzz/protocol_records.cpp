// Every wire record decoder and the described-field walk on arbitrary bytes: no read outside
// the input, and whatever decodes re-encodes to a record that decodes the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "protocol/DescribedFields.h"
#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

using namespace protocol;

namespace {

// Record needs a default constructor, a static decode that fills its third argument and reports
// success, and an encode that returns the bytes.
template <class Record>
void roundTrip(const uint8_t* data, size_t size)
{
    Record record;
    // Arbitrary bytes are mostly no valid record, so a refusal simply ends this check and the next
    // record type gets its turn.
    if (!Record::decode(data, size, record)) return;
    std::vector<uint8_t> bytes = record.encode();
    Record again;
    if (!Record::decode(bytes.data(), bytes.size(), again)) std::abort();
    // Compares the two encodings, not the first with the input: decode may accept bytes that
    // encode differently, but encoding must then be stable.
    if (again.encode() != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    roundTrip<CMD_GP_LogonByAccounts>(data, size);
    roundTrip<CMD_GP_RegisterAccounts>(data, size);
    roundTrip<CMD_GP_FindPassword>(data, size);
    roundTrip<CMD_GP_Config>(data, size);
    roundTrip<CMD_GP_LogonSuccess>(data, size);
    roundTrip<CMD_GP_FindPasswordResult>(data, size);
    roundTrip<CMD_GP_ExchangeHistory>(data, size);
    roundTrip<CMD_GP_Charge>(data, size);
    roundTrip<CMD_GP_BindPhone>(data, size);
    roundTrip<CMD_GP_ScoreGift>(data, size);
    roundTrip<CMD_GR_LogonUserID>(data, size);
    roundTrip<CMD_GR_UserCome>(data, size);
    roundTrip<CMD_GR_UserStatus>(data, size);
    roundTrip<CMD_GR_UserScore>(data, size);
    roundTrip<CMD_GR_SystemMessage>(data, size);
    roundTrip<CMD_S_GameEnd>(data, size);
    roundTrip<CMD_S_StatusPlay>(data, size);
    roundTrip<CMD_S_UserChiCard>(data, size);
    roundTrip<CMD_C_OperateCard>(data, size);
    roundTrip<CMD_S_Task>(data, size);
    std::vector<tagGameServer> servers;
    // Decoded only, with the result ignored: the sanitizers watch the reads here, and no round
    // trip is checked.
    decodeServerList(data, size, servers);
    ByteReader reader(data, size);
    DescribedFieldWalker walker(reader);
    DescribedField field;
    // The fields are dropped; the walk ends only when next returns false, so each call must make
    // progress even on damaged descriptions.
    while (walker.next(field)) {}
    return 0;
}
