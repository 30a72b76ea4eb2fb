#pragma once
// The desktop's stand-in for the phone's device id: made once from random bytes and kept in
// the user's data folder, so the same machine registers as the same device every run.

#include <string>

namespace desktop {

class DeviceIdentity {
public:
    static constexpr const char* kFileName = "device-id";

    // The id kept in `dataFolder`, made and stored first when there is none. The id is the
    // only proof of the device for a password recovery, so a stored one is read leniently
    // (surrounding blanks and line ends dropped, hex digits in either case); a file that
    // still holds no id is kept aside, never overwritten, before a new one is made. When the
    // file cannot be written the fresh id is still returned, with a log line: this run works,
    // the next one gets another id.
    static std::string loadOrCreate(const std::string& dataFolder);

    // 32 lowercase hex digits.
    static bool isWellFormed(const std::string& id);
    // `text` without surrounding blanks and line ends, its hex letters in lower case.
    static std::string normalised(const std::string& text);

private:
    static std::string generate();
};

}  // namespace desktop
