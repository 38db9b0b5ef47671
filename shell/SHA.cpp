/*
 * Wraps a nettle SHA-1 context: bytes go in through AddText, Finish writes the 20-byte digest and
 * zeroes the context, and DigestText formats that kept digest.
 */
#include "shell/SHA.h"

#include <cstring>

TSHA::TSHA() {
    Start();
}

TSHA::~TSHA() {
    explicit_bzero(&ctx, sizeof ctx);
}

// The constructor calls this, and it is needed again after each Finish, which zeroes the context.
void TSHA::Start() {
    sha1_init(&ctx);
}

void TSHA::AddText(const QByteArray& bytes) {
    sha1_update(&ctx, size_t(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.constData()));
}

QByteArray TSHA::Finish() {
    digest = QByteArray(SHA1_DIGEST_SIZE, Qt::Uninitialized);
    sha1_digest(&ctx, SHA1_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    // The chaining state is wiped rather than left to describe the message.
    explicit_bzero(&ctx, sizeof ctx);
    return digest;
}

QString TSHA::DigestText() const {
    return QString::fromLatin1(digest.toHex().toUpper());
}
