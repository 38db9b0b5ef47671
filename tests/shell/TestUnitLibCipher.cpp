/*
 * Checks the DES picture and text ciphers against fixed answers and round trips. Encrypted picture
 * streams keep their length, repeat exactly for the same key, and must decrypt back to the
 * plaintext at each tested size, including when the data is deciphered in 8192-byte pieces. The
 * text cipher is checked through its base64 form, and password hashing as uppercase SHA-1 hex of
 * trimmed code-page-936 bytes. The one test that calls the picture functions without a key
 * installs a TGlobal whose PicKey supplies the key, and clears Global afterwards.
 */
#include "shell/DesCipher.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "tests/shell/RandomBytes.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The key mixes Chinese and ASCII, so its conversion to code-page-936 bytes affects the derived
// key.
const QString KeyText = QString::fromUtf8("图片 key");
} // namespace

class TestUnitLibCipher : public QObject {
    Q_OBJECT
private slots:
    // Reference values computed with another DES implementation: key = SHA-1 of the key text's
    // code-page-936 bytes, IV = E(0), CBC, and the short tail XORed with E(last ciphertext block).
    void pictureCipherKnownAnswers_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Bytes 0 to 19 make two whole 8-byte blocks and a 4-byte tail, so the 40 hex digits cover
        // both the block path and the tail path.
        QByteArray counting(20, '\0');
        for (int i = 0; i < 20; ++i)
            counting[i] = char(i);
        QTest::newRow("blocks and tail")
            << counting << QByteArray("5FB289556F0BED6B822AD9DA8095FC5D87EB981C");
        // Three bytes form only a tail, with no whole block before it.
        QTest::newRow("tail only") << QByteArray("abc") << QByteArray("DC12D4");
    }

    void pictureCipherKnownAnswers() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        QCOMPARE(EncryptPicStream(plain, KeyText).toHex().toUpper(), cipher);
    }

    void pictureRoundTrip_data() {
        QTest::addColumn<int>("size");
        // The sizes sit around 8-byte blocks and 8192-byte pieces: empty, tail only, exactly one
        // block, and one or two pieces plus one byte.
        for (int size : {0, 1, 7, 8, 8192, 8193, 16385})
            QTest::addRow("%d bytes", size) << size;
    }

    void pictureRoundTrip() {
        QFETCH(int, size);
        // Seeding with the size makes each row's data the same on every run.
        const QByteArray plain = RandomBytes(size, quint32(size));
        const QByteArray cipher = EncryptPicStream(plain, KeyText);
        // No padding is added: the ciphertext has exactly the plaintext's length.
        QCOMPARE(cipher.size(), plain.size());
        if (size >= 8) QVERIFY(cipher != plain);
        QCOMPARE(EncryptPicStream(plain, KeyText), cipher); // the IV depends only on the key
        QCOMPARE(DecryptPicStream(cipher, KeyText), plain);
        // A different key must not give back the plaintext, except for empty input, where both
        // results are empty.
        QVERIFY(size == 0 || DecryptPicStream(cipher, "another key") != plain);
    }

    // Large pictures are deciphered on two threads; the result must equal one sequential run,
    // here in pieces of 8192 bytes as a stream would be read.
    void parallelDecipherEqualsSequential() {
        // 3 MiB is exactly 384 pieces of 8192 bytes, so the 5 extra bytes form a last piece that
        // holds only a tail.
        const QByteArray plain = RandomBytes(3 * 1024 * 1024 + 5, 7);
        const QByteArray cipher = EncryptPicStream(plain, KeyText);
        // One DesCipher carries the CBC chain from piece to piece, so its CbcDecipher calls have
        // to follow the order of the stream.
        DesCipher sequential;
        sequential.KeyFromText(KeyText);
        QByteArray pieces;
        for (qsizetype at = 0; at < cipher.size(); at += 8192)
            pieces += sequential.CbcDecipher(cipher.mid(at, 8192));
        QCOMPARE(pieces, plain);
        QCOMPARE(DecryptPicStream(cipher, KeyText), plain);
    }

    void pictureKeyComesFromGlobal() {
        QTemporaryDir dir;
        TGlobal global(dir.filePath("prefs.ini"));
        Global = &global;
        // The overloads without a key take their key from Global->PicKey.
        global.PicKey = KeyText;
        const QByteArray plain = RandomBytes(100, 1);
        QCOMPARE(EncryptPicStream(plain), EncryptPicStream(plain, KeyText));
        QCOMPARE(DecryptPicStream(EncryptPicStream(plain)), plain);
        Global = nullptr;
    }

    void textCipher_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("base64");
        QTest::newRow("ascii") << "Picture pass"
                               << "R38+freaugT+GVIY";
        // Four Chinese characters are eight code-page-936 bytes, one full block, which gives 12
        // base64 characters ending in one '=' of base64 padding.
        QTest::newRow("chinese, padded") << QString::fromUtf8("图片管理") << "2otnbxZhLzE=";
        QTest::newRow("empty") << ""
                               << "";
    }

    void textCipher() {
        QFETCH(QString, plain);
        QFETCH(QString, base64);
        QCOMPARE(EncipherText(plain), base64);
        QCOMPARE(DecryptText(base64), plain);
    }

    // Characters after the last whole group of four are ignored.
    void decryptIgnoresAPartialGroup() {
        // The 18-character text decrypts the same as its first 16 characters, because the two
        // extra characters do not make a whole group.
        QCOMPARE(DecryptText("RqHuSlUGkzn24zrLxy"), DecryptText("RqHuSlUGkzn24zrL"));
        // With no whole group at all, the result is a null QString.
        QCOMPARE(DecryptText("Rq"), QString());
    }

    void hashPassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        // The digest is uppercase hex SHA-1; these 40 digits are the standard SHA-1 of "abc".
        QTest::newRow("plain") << "abc"
                               << "A9993E364706816ABA3E25717850C26C9CD0D89D";
        // Leading and trailing spaces, tabs, CR and LF are trimmed before hashing, so this hashes
        // the same as "abc".
        QTest::newRow("blanks and controls trimmed") << " \t abc\r\n "
                                                     << "A9993E364706816ABA3E25717850C26C9CD0D89D";
        // Text of only blanks trims to nothing and gives the SHA-1 of empty input.
        QTest::newRow("only blanks") << "   "
                                     << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
        // Chinese text is hashed as its code-page-936 bytes.
        QTest::newRow("code page 936 bytes")
            << QString::fromUtf8("密码") << "8CDBE84E176F93E25A0D05A03F2AC69F213D0AD2";
    }

    void hashPassword() {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        QCOMPARE(HashPassword(password), digest);
    }

    void ansiBytesReplaceWhatCodePage936Lacks() {
        // An emoji has no code-page-936 form and becomes '?', while 中 becomes its two bytes;
        // AnsiText turns those bytes back into text.
        QCOMPARE(AnsiBytes(QString::fromUtf8("a中😀")), QByteArray("a\xD6\xD0?"));
        QCOMPARE(AnsiText(QByteArray("a\xD6\xD0")), QString::fromUtf8("a中"));
    }
};

QTEST_GUILESS_MAIN(TestUnitLibCipher)
#include "TestUnitLibCipher.moc"
