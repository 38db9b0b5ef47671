#pragma once
// Deciphers single pages of an encrypted library file without the database engine, so that a
// repair can read every intact page of a file the engine refuses as a whole (a damaged first
// page, a file cut short). The layout is the engine's: pages of 4096 bytes; the first 16 bytes
// of the file are the salt of the key derivation; the last 48 bytes of each page hold its IV
// and a keyed SHA-1 digest of the enciphered page.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

class PageCipher {
public:
    static constexpr int PageSize = 4096;
    static constexpr int SaltSize = 16;
    // The engine's own default number of key derivation rounds.
    static constexpr int DefaultKdfIter = 64000;

    // `salt` is the file's first SaltSize bytes; kdfIter 0 stands for the default.
    PageCipher(const QByteArray& passphrase, const QByteArray& salt, int kdfIter = 0);
    ~PageCipher();
    PageCipher(const PageCipher&) = delete;
    PageCipher& operator=(const PageCipher&) = delete;

    // The plain page (PageSize bytes, the page's own layout; page 1 begins with the plain file
    // header), or nothing when its digest does not match: a damaged page, another key or salt.
    std::optional<QByteArray> decipher(const QByteArray& page, std::uint32_t pageNumber) const;

private:
    std::array<std::uint8_t, 32> key_{};
    std::array<std::uint8_t, 32> hmacKey_{};
};
