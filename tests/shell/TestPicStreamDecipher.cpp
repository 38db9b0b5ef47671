// A picture stream deciphered in pieces on two threads must read exactly as one sequential run,
// and no byte may be handed out before it is final.

#include "shell/PicStreamDecipher.h"
#include "shell/UnitLib.h"
#include "tests/shell/RandomBytes.h"

#include <QTest>

namespace {
const QString KeyText = QStringLiteral("stream key");
} // namespace

class TestPicStreamDecipher : public QObject {
    Q_OBJECT
private slots:
    void readsAsOneSequentialRun_data() {
        QTest::addColumn<int>("size");
        // Around a piece (64 KB), below and above the size that brings in the helper thread, with
        // and without a short tail.
        for (int size : {0, 5, 8, 65536, 65536 + 3, 300 * 1024, 3 * 1024 * 1024 + 5})
            QTest::addRow("%d bytes", size) << size;
    }

    void readsAsOneSequentialRun() {
        QFETCH(int, size);
        const QByteArray plain = RandomBytes(size, quint32(size));
        const QByteArray cipher = EncryptPicStream(plain, KeyText);
        PicStreamDecipher stream(cipher, KeyText);
        QCOMPARE(stream.Size(), qsizetype(size));
        qsizetype have = 0;
        for (;;) {
            const qsizetype arrived = stream.Arrived(have);
            if (arrived == have) break;
            QVERIFY(arrived > have && arrived <= size);
            QVERIFY(std::equal(stream.Plain() + have, stream.Plain() + arrived, plain.constData() + have));
            have = arrived;
        }
        QCOMPARE(have, qsizetype(size));
        QCOMPARE(stream.Whole(), plain);
    }

    // A reader that gives up early leaves nothing running behind it.
    void droppedUnread() {
        const QByteArray cipher = EncryptPicStream(RandomBytes(2 * 1024 * 1024, 1), KeyText);
        for (int i = 0; i < 20; ++i) {
            PicStreamDecipher stream(cipher, KeyText);
            if (i % 2) QVERIFY(stream.Arrived(0) > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestPicStreamDecipher)
#include "TestPicStreamDecipher.moc"
