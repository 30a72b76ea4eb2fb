#pragma once
// The stored user settings: a small typed key-value store kept in a real file.
//
// File: "<folder>/UserSettings.xml", an XML document
//     <settings>
//       <entry key="RVX_SOUNDSTATE" type="bool">true</entry>
//       <entry key="tov_key" type="integer">3</entry>
//       <entry key="QM_ACCOUNT" type="string">abc</entry>
//       <entry key="QM_PASSWORD" type="secret">hex(nonce | ciphertext)</entry>
//     </settings>
// Keys and values are escaped by the XML writer. Every set writes the whole file at once
// (settings are few and rarely written): a temporary file in the same folder is written,
// synced and renamed over the old one, so a crash mid-write leaves the old or the new file,
// never a mix.
//
// Secrets are sealed with an authenticated cipher (libsodium's secretbox, a fresh random
// nonce per write) under a 32-byte key kept in "<folder>/UserSettings.key" (mode 0600, made
// on first use). The settings file never holds a secret in clear. A secret that cannot be
// opened (key lost or changed) reads as the default, with one log line.
//
// A settings file that cannot be read or parsed is renamed to "<file>.corrupt-<timestamp>"
// (kept for inspection, never overwritten), one line is logged and the store starts empty.
//
// Values read with a getter of another type than they were stored with give the default.
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class UserSettings {
public:
    // The store in FileUtils::writablePath(), opened on first use.
    static UserSettings& instance();

    UserSettings() = default;
    // Opens (or re-targets) the store on `folder`, creating the folder. Tests use their own.
    bool open(const std::string& folder);
    bool isOpen() const;
    std::string filePath() const;
    std::string keyFilePath() const;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    std::string getSecretForKey(const std::string& key, const std::string& defaultValue = "") const;

    // Each setter keeps the value and writes the file; false when the file could not be written
    // (the value stays in memory and is written with the next successful write).
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setSecretForKey(const std::string& key, const std::string& value);
    bool removeKey(const std::string& key);

    // Writes the file now (every setter already does).
    bool flush();

private:
    enum class Type { Bool, Integer, String, Secret };
    struct Entry {
        Type type;
        std::string text;
    };

    std::string pathLocked(const char* name) const;
    void loadLocked();
    void setAsideLocked(const std::string& why);
    bool setLocked(const std::string& key, Type type, std::string text);
    bool writeLocked() const;
    std::optional<std::vector<unsigned char>> keyLocked(bool createIfMissing) const;
    const Entry* findLocked(const std::string& key, Type type) const;

    mutable std::mutex m_mutex;
    std::string m_folder;
    std::map<std::string, Entry> m_entries;
};

}  // namespace engine
