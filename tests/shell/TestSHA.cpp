/*
 * Checks TSHA, a SHA-1 digest used as Start, any number of AddText calls, then Finish, with
 * DigestText giving the same digest in upper-case hex. The vectors are the well-known SHA-1
 * digests of "abc" and of the empty message.
 */
#include "shell/SHA.h"

#include <QTest>

class TestSHA : public QObject {
    Q_OBJECT
private slots:
    void digest_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("digest");
        QTest::newRow("abc") << QByteArray("abc") << "A9993E364706816ABA3E25717850C26C9CD0D89D";
        QTest::newRow("empty") << QByteArray() << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
        QTest::newRow("longer than 2048 bytes")
            << QByteArray(3000, 'a') << "00DC3A91D5EC3983F907020D265E10BB036A1BA2";
    }

    void digest() {
        QFETCH(QByteArray, message);
        QFETCH(QString, digest);
        TSHA sha;
        sha.Start();
        // Fed in two pieces: the digest is that of all the bytes.
        sha.AddText(message.left(message.size() / 3));
        sha.AddText(message.mid(message.size() / 3));
        QCOMPARE(sha.Finish().toHex().toUpper(), digest.toLatin1());
        // DigestText gives the same digest as Finish, in upper-case hex.
        QCOMPARE(sha.DigestText(), digest);
    }

    void startBeginsAFreshMessage() {
        TSHA sha;
        sha.Start();
        sha.AddText("something else");
        sha.Finish();
        // Start must throw away the earlier message entirely, or the "abc" digest would differ.
        sha.Start();
        sha.AddText("abc");
        sha.Finish();
        QCOMPARE(sha.DigestText(), QString("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    }
};

QTEST_GUILESS_MAIN(TestSHA)
#include "TestSHA.moc"
