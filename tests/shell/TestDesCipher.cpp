/*
 * Checks DesCipher, which keys DES from eight bytes or from text and enciphers in CBC and 8-bit
 * CFB modes. A chain register carries over from one call to the next. Results are compared with
 * FIPS 81 vectors under one fixed key. Rewind brings the chain back to the IV, so a run can be
 * replayed for deciphering. Wipe returns the object to an unkeyed state in which every cipher call
 * throws.
 */
#include "shell/DesCipher.h"

#include <QTest>

#include <stdexcept>

namespace {
const QByteArray FipsKey = QByteArray::fromHex("0123456789ABCDEF");
}

class TestDesCipher : public QObject {
    Q_OBJECT
private slots:
    // CBC with a zero IV over one block is the bare block function.
    void blockFunctionMatchesFips81() {
        DesCipher cipher;
        cipher.KeyFromBytes(FipsKey, QByteArray(8, '\0'));
        // "Now is t" is exactly eight bytes, so the result is one block.
        QCOMPARE(cipher.CbcEncipher("Now is t").toHex().toUpper(), QByteArray("3FA40E8A984D4815"));
    }

    void cfb8MatchesFips81() {
        const QByteArray plain = "Now is the time for all ";
        const QByteArray expected = QByteArray::fromHex("F31FDA07011462EE187F43D80A7CD9B5B0D290DA6E5B9A87");
        DesCipher cipher;
        cipher.KeyFromBytes(FipsKey, QByteArray::fromHex("1234567890ABCDEF"));
        // Split runs continue from the feedback register.
        QByteArray enciphered = cipher.CfbEncipher(plain.left(5));
        enciphered += cipher.CfbEncipher(plain.mid(5));
        QCOMPARE(enciphered, expected);
        // Rewinding puts the register back to the IV, so deciphering starts from the same state
        // the enciphering did.
        cipher.Rewind();
        // The decipher is split at 11 rather than 5, so only the register state, not where the
        // calls were split, decides the result.
        QByteArray deciphered = cipher.CfbDecipher(expected.left(11));
        deciphered += cipher.CfbDecipher(expected.mid(11));
        QCOMPARE(deciphered, plain);
    }

    void ivIsZeroBlockEncipheredUnderTheKey() {
        DesCipher cipher;
        cipher.KeyFromBytes(FipsKey);
        DesCipher bare;
        bare.KeyFromBytes(FipsKey, QByteArray(8, '\0'));
        const QByteArray zeroBlock = bare.CbcEncipher(QByteArray(8, '\0'));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(cipher.IV().data()), 8), zeroBlock);
        // Right after keying, the chain holds the IV.
        QCOMPARE(cipher.Chain(), cipher.IV());
    }

    // A short run enciphers the chain once more and XORs; both directions are the same operation.
    void shortTailUsesTheEncipheredChain() {
        DesCipher cipher;
        cipher.KeyFromBytes(FipsKey, QByteArray(8, '\0'));
        // With a zero IV and a zero block, one CBC block is just the key enciphered zero block,
        // which the short tail is expected to use as its key stream.
        const QByteArray keyStream = cipher.CbcEncipher(QByteArray(8, '\0'));
        cipher.Rewind();
        // Three bytes are less than a block, so they are XORed rather than block enciphered, and
        // the length stays 3.
        const QByteArray tail = cipher.CbcEncipher("abc");
        QCOMPARE(tail.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(char(tail[i] ^ keyStream[i]), "abc"[i]);
        cipher.Rewind();
        QCOMPARE(cipher.CbcDecipher(tail), QByteArray("abc"));
    }

    void wipeLeavesAnUnkeyedObject() {
        DesCipher cipher;
        QVERIFY(!cipher.Keyed());
        cipher.KeyFromText("key");
        QVERIFY(cipher.Keyed());
        // Enciphering first leaves the registers holding used data, so the checks after Wipe mean
        // something.
        cipher.CfbEncipher("some text");
        cipher.Wipe();
        QVERIFY(!cipher.Keyed());
        // After Wipe, IV, chain and temp all hold 0xFF in every byte.
        const DesCipher::Block ff{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        QCOMPARE(cipher.IV(), ff);
        QCOMPARE(cipher.Chain(), ff);
        QCOMPARE(cipher.Temp(), ff);
        // Once unkeyed, calls in either mode and either direction throw logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, cipher.CbcEncipher("12345678"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, cipher.CfbDecipher("x"));
    }

    void keyBytesMustBeABlock() {
        DesCipher cipher;
        // Key and IV alike must be eight bytes; "short" has 5 and "iv" has 2, so both are rejected
        // with invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cipher.KeyFromBytes("short"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cipher.KeyFromBytes(FipsKey, "iv"));
    }
};

QTEST_GUILESS_MAIN(TestDesCipher)
#include "TestDesCipher.moc"
