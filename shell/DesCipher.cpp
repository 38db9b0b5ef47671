/*
 * Wraps nettle's single DES with a key schedule, an initial vector and a running chain that
 * carries over from one call to the next. It offers byte-wise CFB and CBC, where CBC XORs its last
 * partial block with an enciphered chain so the output is as long as the input. A key must be set
 * through KeyFromText or KeyFromBytes before any cipher call, else std::logic_error is thrown.
 * Rewind returns the chain to the vector to start a new message. Large CBC decryption is split
 * over two threads. Wipe clears the key state on construction, on rekeying and on destruction.
 */
#include "shell/DesCipher.h"

#include "shell/SHA.h"
#include "shell/UnitLib.h"

#include <nettle/cbc.h>
#include <nettle/cfb.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace {
// From this size on, CBC decryption runs on two threads; below it a thread costs more than it saves.
constexpr qsizetype ParallelDecipherBytes = 256 * 1024;

// Adapters with the signature that nettle's mode functions take; they cast the context back to a
// des_ctx.
void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

uint8_t* Bytes(QByteArray& a) {
    return reinterpret_cast<uint8_t*>(a.data());
}
const uint8_t* Bytes(const QByteArray& a) {
    return reinterpret_cast<const uint8_t*>(a.constData());
}

// The callers pass the 1 to 7 bytes left after the whole blocks, so only the first length bytes of
// the stream are used.
void XorTail(const DesCipher::Block& stream, const char* in, char* out, int length) {
    for (int i = 0; i < length; ++i)
        out[i] = char(uint8_t(in[i]) ^ stream[size_t(i)]);
}
} // namespace

DesCipher::DesCipher() {
    Wipe();
}

DesCipher::~DesCipher() {
    // Only a keyed cipher holds a schedule to clear; the constructor has already wiped an unkeyed
    // one.
    if (keyed) Wipe();
}

void DesCipher::KeyFromText(const QString& keyText) {
    TSHA sha;
    sha.Start();
    sha.AddText(AnsiBytes(keyText));
    // The first 8 bytes of the digest become the key. No vector is passed, so KeyFromBytes derives
    // one from the key.
    KeyFromBytes(sha.Finish().left(DES_KEY_SIZE));
}

void DesCipher::KeyFromBytes(const QByteArray& key, const QByteArray& initialVector) {
    // Checked before anything is wiped, so a rejected key leaves the previous key in place.
    if (key.size() != DES_KEY_SIZE || (!initialVector.isEmpty() && initialVector.size() != DES_BLOCK_SIZE))
        throw std::invalid_argument("DES key and initial vector are 8 bytes each");
    if (keyed) Wipe();
    // A weak key is refused by nettle's return value only; the schedule is set all the same,
    // and a key derived from a digest is used as it comes.
    des_set_key(&schedule, Bytes(key));
    if (initialVector.isEmpty()) {
        iv.fill(0);
        // Without a given vector, the vector is the key's encipherment of a zero block, so it
        // differs from key to key.
        des_encrypt(&schedule, DES_BLOCK_SIZE, iv.data(), iv.data());
    } else {
        std::memcpy(iv.data(), initialVector.constData(), DES_BLOCK_SIZE);
    }
    // Two copies are kept: chain advances with each call, while iv stays unchanged for Rewind.
    chain = iv;
    keyed = true;
}

void DesCipher::Rewind() {
    chain = iv;
}

void DesCipher::RequireKey() const {
    if (!keyed) throw std::logic_error("DES cipher used without a key");
}

QByteArray DesCipher::Cfb(const QByteArray& input, bool encipher) {
    RequireKey();
    QByteArray output(input.size(), Qt::Uninitialized);
    // CFB-8 enciphers the chain in both directions, so decryption also passes EncryptBlocks.
    // nettle updates chain in place, so the next call continues the same stream.
    if (encipher)
        cfb8_encrypt(&schedule, EncryptBlocks, DES_BLOCK_SIZE, chain.data(), input.size(), Bytes(output),
                     Bytes(input));
    else
        cfb8_decrypt(&schedule, EncryptBlocks, DES_BLOCK_SIZE, chain.data(), input.size(), Bytes(output),
                     Bytes(input));
    return output;
}

QByteArray DesCipher::CfbEncipher(const QByteArray& plain) {
    return Cfb(plain, true);
}

QByteArray DesCipher::CfbDecipher(const QByteArray& cipher) {
    return Cfb(cipher, false);
}

// The last n mod 8 bytes are XORed with the enciphered chain, the same way in both directions,
// so the ciphertext is exactly as long as the plain bytes.
DesCipher::Block DesCipher::TailKeyStream(const Block& previous) const {
    Block stream;
    des_encrypt(&schedule, DES_BLOCK_SIZE, stream.data(), previous.data());
    return stream;
}

void DesCipher::ShortTail(const char* in, char* out, int r) {
    // The enciphered chain becomes the new chain, so a later call after a short tail continues
    // from the same point on both sides.
    temp = TailKeyStream(chain);
    chain = temp;
    XorTail(temp, in, out, r);
}

QByteArray DesCipher::CbcEncipher(const QByteArray& plain) {
    RequireKey();
    QByteArray output(plain.size(), Qt::Uninitialized);
    // For 20 bytes, whole is 16 and the last 4 go through ShortTail. cbc_encrypt leaves chain
    // holding the last ciphertext block.
    const qsizetype whole = plain.size() - plain.size() % DES_BLOCK_SIZE;
    cbc_encrypt(&schedule, EncryptBlocks, DES_BLOCK_SIZE, chain.data(), whole, Bytes(output), Bytes(plain));
    if (whole < plain.size())
        ShortTail(plain.constData() + whole, output.data() + whole, int(plain.size() - whole));
    return output;
}

QByteArray DesCipher::CbcDecipher(const QByteArray& cipher) {
    RequireKey();
    QByteArray output(cipher.size(), Qt::Uninitialized);
    const qsizetype whole = cipher.size() - cipher.size() % DES_BLOCK_SIZE;
    // The second half is deciphered beside the first, starting from the ciphertext block before it.
    qsizetype split = 0;
    // The split falls on a block boundary at half of the whole blocks. For 262144 bytes there are
    // 32768 blocks, so split is 131072, and the second thread uses the block at 131064 as its
    // previous.
    if (whole >= ParallelDecipherBytes) split = (whole / DES_BLOCK_SIZE / 2) * DES_BLOCK_SIZE;
    if (split > 0) {
        // The lambda captures by reference, which holds only because the join below comes before
        // output is returned.
        std::thread second([&] {
            CbcDecipherBlocks(BlockAt(cipher.constData() + split - DES_BLOCK_SIZE),
                              cipher.constData() + split, output.data() + split, whole - split);
        });
        // CbcDecipherBlocks works on a copy of chain, so the chain itself is set afterwards from
        // the ciphertext.
        CbcDecipherBlocks(chain, cipher.constData(), output.data(), split);
        second.join();
    } else {
        CbcDecipherBlocks(chain, cipher.constData(), output.data(), whole);
    }
    // The next call chains from the last whole ciphertext block, as it does after encryption; when
    // there is no whole block, the chain is kept.
    if (whole > 0) chain = BlockAt(cipher.constData() + whole - DES_BLOCK_SIZE);
    if (whole < cipher.size())
        ShortTail(cipher.constData() + whole, output.data() + whole, int(cipher.size() - whole));
    return output;
}

void DesCipher::CbcDecipherBlocks(const Block& previous, const char* cipher, char* plain,
                                  qsizetype length) const {
    RequireKey();
    // A copy, because nettle overwrites its vector argument and the caller's block must stay as it
    // was.
    Block chained = previous;
    cbc_decrypt(&schedule, DecryptBlocks, DES_BLOCK_SIZE, chained.data(), size_t(length),
                reinterpret_cast<uint8_t*>(plain), reinterpret_cast<const uint8_t*>(cipher));
}

// Deciphers a tail from a given previous block, leaving chain and temp untouched.
void DesCipher::CbcDecipherTail(const Block& previous, const char* cipher, char* plain, int length) const {
    RequireKey();
    XorTail(TailKeyStream(previous), cipher, plain, length);
}

void DesCipher::Wipe() {
    // explicit_bzero is not removed by the optimiser. The blocks are then overwritten with 0xFF,
    // and keyed is cleared so that further cipher calls throw until a new key is set.
    explicit_bzero(&schedule, sizeof schedule);
    iv.fill(0xFF);
    chain.fill(0xFF);
    temp.fill(0xFF);
    keyed = false;
}
