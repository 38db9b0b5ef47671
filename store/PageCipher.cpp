#include "store/PageCipher.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

#include <cstring>

namespace {
constexpr int Reserved = 48; // IV and digest, rounded up to whole cipher blocks
constexpr int IvSize = 16;
constexpr int HmacRounds = 2;
constexpr std::uint8_t HmacSaltMask = 0x3a;
const char PlainHeader[] = "SQLite format 3"; // with its terminating zero: 16 bytes

const std::uint8_t* bytes(const QByteArray& b) {
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}
} // namespace

PageCipher::PageCipher(const QByteArray& passphrase, const QByteArray& salt, int kdfIter) {
    const QByteArray s = salt.left(SaltSize);
    pbkdf2_hmac_sha1(size_t(passphrase.size()), bytes(passphrase), unsigned(kdfIter > 0 ? kdfIter : DefaultKdfIter),
                     size_t(s.size()), bytes(s), key_.size(), key_.data());
    // The digest's key comes from the cipher key and the salt with every byte masked.
    QByteArray hmacSalt = s;
    for (char& c : hmacSalt)
        c = char(std::uint8_t(c) ^ HmacSaltMask);
    pbkdf2_hmac_sha1(key_.size(), key_.data(), HmacRounds, size_t(hmacSalt.size()), bytes(hmacSalt),
                     hmacKey_.size(), hmacKey_.data());
}

PageCipher::~PageCipher() {
    key_.fill(0);
    hmacKey_.fill(0);
}

std::optional<QByteArray> PageCipher::decipher(const QByteArray& page, std::uint32_t pageNumber) const {
    if (page.size() != PageSize) return std::nullopt;
    // Page 1 keeps the salt in place of the first bytes of the plain header.
    const int start = pageNumber == 1 ? SaltSize : 0;
    const int length = PageSize - Reserved - start;
    const std::uint8_t* in = bytes(page);
    const std::uint8_t* iv = in + PageSize - Reserved;
    const std::uint8_t* stored = iv + IvSize;

    hmac_sha1_ctx hmac;
    hmac_sha1_set_key(&hmac, hmacKey_.size(), hmacKey_.data());
    hmac_sha1_update(&hmac, size_t(length + IvSize), in + start);
    const std::uint8_t number[4] = {std::uint8_t(pageNumber), std::uint8_t(pageNumber >> 8),
                                    std::uint8_t(pageNumber >> 16), std::uint8_t(pageNumber >> 24)};
    hmac_sha1_update(&hmac, sizeof number, number);
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    hmac_sha1_digest(&hmac, sizeof digest, digest);
    if (!memeql_sec(digest, stored, sizeof digest)) return std::nullopt;

    QByteArray plain(PageSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(plain.data());
    aes256_ctx aes;
    aes256_set_decrypt_key(&aes, key_.data());
    std::uint8_t chain[IvSize];
    std::memcpy(chain, iv, IvSize);
    cbc_decrypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), AES_BLOCK_SIZE, chain, size_t(length),
                out + start, in + start);
    if (pageNumber == 1) std::memcpy(out, PlainHeader, SaltSize);
    // The reserved bytes of the plain page are the engine's, not the b-tree's.
    std::memcpy(out + PageSize - Reserved, in + PageSize - Reserved, Reserved);
    std::memset(&aes, 0, sizeof aes);
    return plain;
}
