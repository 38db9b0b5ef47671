#pragma once
// SHA-1 digest over bytes, with the last digest kept as upper-case hex text.

#include <QByteArray>
#include <QString>

#include <nettle/sha1.h>

class TSHA {
public:
    TSHA();
    ~TSHA();
    TSHA(const TSHA&) = delete;
    TSHA& operator=(const TSHA&) = delete;

    void Start();
    void AddText(const QByteArray& bytes);
    // The 20 digest bytes; the state is wiped and the digest kept for DigestText.
    QByteArray Finish();
    // 40 upper-case hex digits of the last digest.
    QString DigestText() const;

private:
    sha1_ctx ctx;
    QByteArray digest;
};
