#pragma once
// The MD5 message digest of RFC 1321, and its 32-digit lowercase hexadecimal text, which is
// how passwords travel in every request.

#include <cstddef>
#include <cstdint>

class CMD5 {
public:
    static constexpr std::size_t DIGEST_SIZE = 16;

    CMD5() { MD5Init(); }

    void MD5Init();
    void MD5Update(const unsigned char* data, std::size_t length);
    // Writes the 16-byte digest and starts a new message.
    void MD5Final(unsigned char digest[DIGEST_SIZE]);

private:
    void transform(const unsigned char block[64]);

    uint32_t m_state[4];
    uint32_t m_count[2];  // bit count, low word first
    unsigned char m_buffer[64];
};

class CMD5Encrypt {
public:
    // 32 hexadecimal digits and the terminating NUL.
    static constexpr std::size_t DIGEST_TEXT_SIZE = 33;

    // Writes the digest text of the bytes of `text` up to its NUL into `output`.
    static void EncryptData(const char* text, char output[DIGEST_TEXT_SIZE]);
};
