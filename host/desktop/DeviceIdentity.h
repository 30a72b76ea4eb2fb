#pragma once
// The desktop's stand-in for the phone's device id: made once from random bytes and kept in
// the user's data folder, so the same machine registers as the same device every run.

#include <string>

namespace desktop {

class DeviceIdentity {
public:
    static constexpr const char* kFileName = "device-id";

    // The id kept in `dataFolder`, made and stored first when there is none (or the stored one
    // is not an id this class writes). When the file cannot be written the fresh id is still
    // returned, with a log line: this run works, the next one gets another id.
    static std::string loadOrCreate(const std::string& dataFolder);

    // 32 lowercase hex digits.
    static bool isWellFormed(const std::string& id);

private:
    static std::string generate();
};

}  // namespace desktop
