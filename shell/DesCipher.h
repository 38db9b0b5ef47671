#pragma once
// DES with 8-bit cipher feedback for texts and CBC with a short-tail rule for picture bytes.
// The schedule and chaining state are wiped when the object is done with.

#include <QByteArray>
#include <QString>

#include <nettle/des.h>

#include <array>
#include <cstdint>
#include <cstring>

class DesCipher {
public:
    using Block = std::array<std::uint8_t, DES_BLOCK_SIZE>;

    DesCipher();
    ~DesCipher();
    DesCipher(const DesCipher&) = delete;
    DesCipher& operator=(const DesCipher&) = delete;

    // Key = first 8 bytes of the SHA-1 of the text's code-page-936 bytes; IV = E(0).
    void KeyFromText(const QString& keyText);
    // Installs 8 key bytes; IV is E(0) unless iv (8 bytes) is given.
    void KeyFromBytes(const QByteArray& key, const QByteArray& iv = QByteArray());
    void Rewind();

    // All of these continue from Chain and throw std::logic_error when no key is installed.
    QByteArray CfbEncipher(const QByteArray& plain);
    QByteArray CfbDecipher(const QByteArray& cipher);
    QByteArray CbcEncipher(const QByteArray& plain);
    QByteArray CbcDecipher(const QByteArray& cipher);

    // Pieces of one CBC stream, deciphered on their own and leaving Chain alone, so several threads
    // can share the work: a plain block needs only its ciphertext block and the one before it
    // (`previous`: the stream's IV before the first block). `length` is a whole number of blocks.
    void CbcDecipherBlocks(const Block& previous, const char* cipher, char* plain, qsizetype length) const;
    static Block BlockAt(const char* bytes) {
        Block block;
        std::memcpy(block.data(), bytes, DES_BLOCK_SIZE);
        return block;
    }
    // The stream's last length mod 8 bytes (fewer than a block), after the block `previous`.
    void CbcDecipherTail(const Block& previous, const char* cipher, char* plain, int length) const;

    void Wipe();
    bool Keyed() const { return keyed; }
    const Block& IV() const { return iv; }
    const Block& Chain() const { return chain; }
    const Block& Temp() const { return temp; }

private:
    void RequireKey() const;
    QByteArray Cfb(const QByteArray& input, bool encipher);
    void ShortTail(const char* in, char* out, int r);
    Block TailKeyStream(const Block& previous) const;

    des_ctx schedule;
    Block iv;
    Block chain;
    Block temp;
    bool keyed = false;
};
