#include "shell/UnitLib.h"

#include "shell/DesCipher.h"
#include "shell/SHA.h"
#include "shell/UnitGlobal.h"

#include <stdexcept>

namespace {
// The key of the stored texts; it never leaves the program.
const QString PassPhrase = QStringLiteral("m#V9q!T2z@Lr");

int Base64Value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '+') return 62;
    if (u == '/') return 63;
    return 0; // not expected in the stored texts; read as zero bits
}

// Groups of four characters; characters after the last whole group are ignored, and a pad in
// the third or fourth place shortens the group to one or two bytes.
QByteArray Base64Decode(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i + 4 <= text.size(); i += 4) {
        const quint32 group = Base64Value(text[i]) << 18 | Base64Value(text[i + 1]) << 12 |
                              Base64Value(text[i + 2]) << 6 | Base64Value(text[i + 3]);
        bytes.append(char(group >> 16));
        if (text[i + 2] == '=') continue;
        bytes.append(char(group >> 8));
        if (text[i + 3] == '=') continue;
        bytes.append(char(group));
    }
    return bytes;
}

const QString& PictureKey() {
    if (!Global) throw std::logic_error("picture key used before the global state exists");
    return Global->PicKey;
}
} // namespace

QString DecryptText(const QString& base64) {
    DesCipher cipher;
    cipher.KeyFromText(PassPhrase);
    cipher.Rewind();
    return AnsiText(cipher.CfbDecipher(Base64Decode(base64)));
}

QString EncipherText(const QString& plain) {
    DesCipher cipher;
    cipher.KeyFromText(PassPhrase);
    return QString::fromLatin1(cipher.CfbEncipher(AnsiBytes(plain)).toBase64());
}

// One run over all bytes: the same result as the 8192-byte pieces of a stream, without a
// third copy, and large pictures can be deciphered on two threads.
QByteArray EncryptPicStream(const QByteArray& plain, const QString& keyText) {
    DesCipher cipher;
    cipher.KeyFromText(keyText);
    return cipher.CbcEncipher(plain);
}

QByteArray DecryptPicStream(const QByteArray& cipherBytes, const QString& keyText) {
    DesCipher cipher;
    cipher.KeyFromText(keyText);
    return cipher.CbcDecipher(cipherBytes);
}

QByteArray EncryptPicStream(const QByteArray& plain) {
    return EncryptPicStream(plain, PictureKey());
}

QByteArray DecryptPicStream(const QByteArray& cipher) {
    return DecryptPicStream(cipher, PictureKey());
}

QString HashPassword(const QString& password) {
    TSHA sha;
    sha.Start();
    sha.AddText(AnsiBytes(TrimBlanks(password)));
    sha.Finish();
    return sha.DigestText();
}
