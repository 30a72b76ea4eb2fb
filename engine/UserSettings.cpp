/*
 * Keeps typed settings in memory and mirrors them to an XML file in one folder. open() loads the
 * file; after that the plain getters read the map alone, while setters change the map and rewrite
 * the complete file at once. Secrets travel the same way as hex text, sealed with a key held in a
 * second file. Public methods take the mutex and call the helpers ending in `Locked`, which expect
 * it to be held and must not call a public method back, as the mutex is not recursive.
 */
#include "engine/UserSettings.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <sodium.h>
#include <tinyxml2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {
namespace {

constexpr const char* kFileName = "UserSettings.xml";
constexpr const char* kKeyFileName = "UserSettings.key";
constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32, "the key file holds exactly 32 bytes");

// `type` must be 0..3. The order has to match the values of Type, since saving and loading cast
// between the two, and the words are stored in the file: renaming one makes older entries
// unreadable.
const char* typeName(int type)
{
    static const char* const names[] = {"bool", "integer", "string", "secret"};
    return names[type];
}

// The library is initialised on first use, and the outcome, failure included, is kept for the life
// of the process.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// `error` is set only on failure, and it is taken before the file is closed, because closing may
// change errno. An empty file counts as success with no bytes.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bytes.clear();
    unsigned char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the call before any data arrives; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

// A write may accept only part of the data, so the loop carries on from where it stopped.
bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename or a new file in the folder survive a crash. It is best effort: the data itself
// is already synced, so a failure is not reported.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `content` to `path` through a synced temporary file in the same folder.
bool writeAtomically(const std::string& folder, const std::string& path, const std::string& content)
{
    // Unique per write, so two stores on one folder never share a temporary file.
    static std::atomic<unsigned> writes{0};
    // It sits next to the target because a rename replaces a file in one step only within the same
    // file system.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++writes);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("UserSettings: cannot write \"%s\": %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file. If anything fails up to the rename, the previous file stays as it
    // was.
    const bool written = writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    // Closing may overwrite errno, so the cause of a failed write is kept for the message.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        log("UserSettings: cannot write \"%s\": %s", path.c_str(), std::strerror(written ? errno : savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

std::string toHex(const unsigned char* bytes, std::size_t size)
{
    // The extra byte holds the terminating zero that sodium writes, and is dropped again
    // afterwards: 3 bytes need 7 characters and yield 6.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

std::optional<std::vector<unsigned char>> fromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes(hex.size() / 2);
    std::size_t length = 0;
    const char* end = nullptr;
    // Decoding stops at a character that is not a hex digit, so the end position is compared too;
    // text with a valid beginning only is refused.
    if (sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        end != hex.data() + hex.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace

UserSettings& UserSettings::instance()
{
    static UserSettings settings;
    static std::once_flag opened;
    // Runs once, whether or not opening works. Without a folder the store still holds values in
    // memory, but its setters return false because nothing reaches the disk.
    std::call_once(opened, [] {
        const std::string folder = FileUtils::instance().writablePath();
        if (!folder.empty()) settings.open(folder);
    });
    return settings;
}

bool UserSettings::open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared first, so a failed open leaves an empty, closed store instead of the previous
    // folder's values.
    m_entries.clear();
    m_folder.clear();
    if (!FileUtils::createDirectories(folder)) {
        log("UserSettings: cannot create the settings folder \"%s\"", folder.c_str());
        return false;
    }
    m_folder = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    // The result concerns the folder only: a missing or damaged file still counts as open, with no
    // entries.
    loadLocked();
    return true;
}

bool UserSettings::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_folder.empty();
}

// An empty folder name marks a closed store, and the path is then empty as well.
std::string UserSettings::pathLocked(const char* name) const
{
    return m_folder.empty() ? std::string() : m_folder + "/" + name;
}

std::string UserSettings::filePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return pathLocked(kFileName);
}

std::string UserSettings::keyFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return pathLocked(kKeyFileName);
}

// Moves the file out of the way before a setter can run, as the next save would replace whatever
// has the settings file's name.
void UserSettings::setAsideLocked(const std::string& why)
{
    const std::string path = pathLocked(kFileName);
    const std::string aside = FileUtils::asidePath(path);
    if (::rename(path.c_str(), aside.c_str()) == 0)
        log("UserSettings: %s; using defaults, the file was kept as \"%s\"", why.c_str(), aside.c_str());
    else
        log("UserSettings: %s; using defaults (could not keep it aside: %s)", why.c_str(), std::strerror(errno));
}

void UserSettings::loadLocked()
{
    const std::string path = pathLocked(kFileName);
    std::vector<unsigned char> bytes;
    int error = 0;
    if (!readWholeFile(path, bytes, error)) {
        // A missing file is the normal first start and passes silently.
        if (error != ENOENT) setAsideLocked("cannot read \"" + path + "\" (" + std::strerror(error) + ")");
        return;
    }
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* root = nullptr;
    // The length is passed because the bytes carry no terminating zero.
    if (document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == tinyxml2::XML_SUCCESS)
        root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "settings") != 0) {
        setAsideLocked("\"" + path + "\" is not a settings document");
        return;
    }
    for (const auto* element = root->FirstChildElement("entry"); element;
         element = element->NextSiblingElement("entry")) {
        const char* key = element->Attribute("key");
        const char* type = element->Attribute("type");
        int typeIndex = -1;
        for (int t = 0; t < 4 && type; ++t)
            if (std::strcmp(type, typeName(t)) == 0) typeIndex = t;
        if (!key || typeIndex < 0) {
            // A skipped entry never enters the map, so it disappears from the file at the next
            // save.
            log("UserSettings: skipped an entry without a key or with an unknown type in \"%s\"", path.c_str());
            continue;
        }
        const char* text = element->GetText();
        // An element without text gives a null pointer, which stands for an empty value. If a key
        // occurs twice, the later entry wins.
        m_entries[key] = Entry{static_cast<Type>(typeIndex), text ? text : ""};
    }
}

bool UserSettings::writeLocked() const
{
    if (m_folder.empty()) return false;
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    auto* root = document.NewElement("settings");
    document.InsertEndChild(root);
    for (const auto& [key, entry] : m_entries) {
        auto* element = document.NewElement("entry");
        element->SetAttribute("key", key.c_str());
        element->SetAttribute("type", typeName(static_cast<int>(entry.type)));
        element->SetText(entry.text.c_str());
        root->InsertEndChild(element);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The printer's size includes the terminating zero, which must not end up in the file.
    return writeAtomically(m_folder, pathLocked(kFileName), std::string(printer.CStr(), printer.CStrSize() - 1));
}

// An entry of another type counts as missing, so callers fall back to their default. The pointer
// leads into the map and is valid only while the lock is held and the entry stays.
const UserSettings::Entry* UserSettings::findLocked(const std::string& key, Type type) const
{
    auto found = m_entries.find(key);
    if (found == m_entries.end() || found->second.type != type) return nullptr;
    return &found->second;
}

bool UserSettings::setLocked(const std::string& key, Type type, std::string text)
{
    if (key.empty()) return false;
    // Replaces the old value along with its type. The map changes even if the write then fails, so
    // false means the value is not on disk, not that it was refused, except for an empty key.
    m_entries[key] = Entry{type, std::move(text)};
    return writeLocked();
}

bool UserSettings::getBoolForKey(const std::string& key, bool defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = findLocked(key, Type::Bool);
    if (!entry) return defaultValue;
    if (entry->text == "true") return true;
    if (entry->text == "false") return false;
    return defaultValue;
}

int UserSettings::getIntegerForKey(const std::string& key, int defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = findLocked(key, Type::Integer);
    // Empty text is caught here because strtol would read it as a valid 0.
    if (!entry || entry->text.empty()) return defaultValue;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(entry->text.c_str(), &end, 10);
    // Rejects trailing characters, as in "12abc", and numbers beyond int: where long has 64 bits,
    // 3000000000 parses without an error and only the range check catches it.
    if (errno != 0 || *end != '\0' || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

std::string UserSettings::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = findLocked(key, Type::String);
    return entry ? entry->text : defaultValue;
}

bool UserSettings::setBoolForKey(const std::string& key, bool value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setLocked(key, Type::Bool, value ? "true" : "false");
}

bool UserSettings::setIntegerForKey(const std::string& key, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setLocked(key, Type::Integer, std::to_string(value));
}

bool UserSettings::setStringForKey(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setLocked(key, Type::String, value);
}

bool UserSettings::removeKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A key that is not there is already removed, so this succeeds without rewriting the file.
    if (m_entries.erase(key) == 0) return true;
    return writeLocked();
}

// Setters save by themselves; this writes the current map again, for instance after a failed save.
bool UserSettings::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return writeLocked();
}

// Returns the stored key, or makes one if `createIfMissing` allows it. Without that flag no file
// is created or moved. The caller gets a copy and has to wipe it.
std::optional<std::vector<unsigned char>> UserSettings::keyLocked(bool createIfMissing) const
{
    if (m_folder.empty() || !sodiumReady()) return std::nullopt;
    const std::string path = pathLocked(kKeyFileName);
    std::vector<unsigned char> key;
    int error = 0;
    if (readWholeFile(path, key, error)) {
        if (key.size() == kKeySize) return key;
        sodium_memzero(key.data(), key.size());
        if (!createIfMissing) return std::nullopt;
        const std::string aside = FileUtils::asidePath(path);
        log("UserSettings: the key file \"%s\" is damaged; kept as \"%s\", a new key is made", path.c_str(),
            aside.c_str());
        // If the damaged file cannot be moved, no new key is made. Once a new key is in use,
        // secrets sealed with the old one no longer open.
        if (::rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
    } else if (error != ENOENT || !createIfMissing) {
        return std::nullopt;
    }
    key.assign(kKeySize, 0);
    randombytes_buf(key.data(), key.size());
    // O_EXCL makes creation fail if a key file has appeared since the read, instead of overwriting
    // a key that may already be in use.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("UserSettings: cannot create the key file \"%s\": %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const bool written = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written key is deleted, so the next attempt starts anew and does not find a damaged
    // file.
    if (!written) {
        log("UserSettings: cannot write the key file \"%s\"", path.c_str());
        ::unlink(path.c_str());
        return std::nullopt;
    }
    syncFolder(m_folder);
    return key;
}

bool UserSettings::setSecretForKey(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto secretKey = keyLocked(true);
    // Without a key nothing is stored in plain form, and an earlier value under this name stays in
    // place.
    if (!secretKey) {
        log("UserSettings: secret \"%s\" not stored: no key available", key.c_str());
        return false;
    }
    // Laid out as nonce, authentication tag and encrypted text, so the nonce needed for opening
    // travels with the value. A 5-byte secret takes 24 + 16 + 5 = 45 bytes, or 90 hex digits.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size());
    // A fresh nonce for each call, because two values sealed with the same key and nonce would
    // reveal how they relate.
    randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(value.data()), value.size(), sealed.data(),
                          secretKey->data());
    sodium_memzero(secretKey->data(), secretKey->size());
    return setLocked(key, Type::Secret, toHex(sealed.data(), sealed.size()));
}

std::string UserSettings::getSecretForKey(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = findLocked(key, Type::Secret);
    if (!entry) return defaultValue;
    auto sealed = fromHex(entry->text);
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Reading must not create a key: a new one could not open this value anyway.
    auto secretKey = keyLocked(false);
    std::string clear;
    bool opened = false;
    // The size check comes before the subtraction, which would wrap around for a shorter value. A
    // length equal to the overhead is valid and means an empty secret.
    if (sealed && sealed->size() >= overhead && secretKey) {
        clear.resize(sealed->size() - overhead);
        opened = crypto_secretbox_open_easy(
                     reinterpret_cast<unsigned char*>(clear.data()), sealed->data() + crypto_secretbox_NONCEBYTES,
                     sealed->size() - crypto_secretbox_NONCEBYTES, sealed->data(), secretKey->data()) == 0;
    }
    // Wiped before both returns below, whether or not the secret opened.
    if (secretKey) sodium_memzero(secretKey->data(), secretKey->size());
    if (!opened) {
        log("UserSettings: the stored secret \"%s\" cannot be opened (key lost or value damaged); using the default",
            key.c_str());
        return defaultValue;
    }
    return clear;
}

}  // namespace engine
