#pragma once
// A reversible text encoding with a random key carried in the output: four hexadecimal digits
// per position, the key byte used there and the encoded byte. The key has five bytes: the
// plain length (mod 256) and four random bytes; positions are padded with random bytes to a
// multiple of five. The length byte limits decodable texts to 255 characters.

#include <cstddef>

class CXOREncrypt {
public:
    // Encodes `text` into `output`. Returns the number of characters written, or, when they
    // would not fit, writes "" and returns the buffer size needed.
    static std::size_t EncryptData(char* output, const char* text, std::size_t outputSize);
    // Decodes into `output`. Returns the plain length, 0 for a malformed input (output ""), or
    // the plain length without writing anything when it does not fit.
    static std::size_t CrevasseData(const char* encoded, char* output, std::size_t outputSize);
};
