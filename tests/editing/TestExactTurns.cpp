// Quarter turns and flips against Qt's own, on sides that do and do not divide into the blocks and
// vector lanes, and the reuse of a dropped picture's memory.

#include "editing/ExactTurns.h"
#include "pixels/LargePicture.h"
#include "pixels/RowBands.h"
#include "editing/UndoStep.h"

#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

namespace {
QImage Noise(QSize size, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(size, format);
    QRandomGenerator random(size.width() * 7919 + size.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = random.generate();
    }
    return image;
}

QImage QtTurn(const QImage& picture, int quarters) {
    return picture.transformed(QTransform().rotate(-90.0 * quarters));
}

// The edit and Qt's version of it, by the row's operation.
QImage Ours(const QImage& picture, const QString& op, QImage spare = QImage()) {
    if (op == QLatin1String("flip h")) return Flip(picture, Qt::Horizontal, std::move(spare));
    if (op == QLatin1String("flip v")) return Flip(picture, Qt::Vertical, std::move(spare));
    return TurnQuarters(picture, op.toInt(), std::move(spare));
}
QImage Qts(const QImage& picture, const QString& op) {
    if (op.startsWith(QLatin1String("flip"))) return picture.mirrored(op.endsWith('h'), op.endsWith('v'));
    return QtTurn(picture, op.toInt());
}
} // namespace

class TestExactTurns : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetProcessingThreads(0); }
    void sameAsQt_data();
    void sameAsQt();
    void spareWrittenOverOnlyWhenNothingElseHoldsIt();
    void undoStepLendsItsMemoryOnlyWhenItFits();
};

void TestExactTurns::sameAsQt_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QImage::Format>("format");
    // 37 x 23: partial lanes and blocks on both sides, rows not 16-byte aligned.
    for (const QString op : {"1", "-1", "2", "flip h", "flip v"}) {
        QTest::addRow("%s 37x23", qPrintable(op)) << op << QSize(37, 23) << 1 << QImage::Format_ARGB32;
        QTest::addRow("%s 64x32", qPrintable(op)) << op << QSize(64, 32) << 1 << QImage::Format_RGB32;
        QTest::addRow("%s 1x5", qPrintable(op)) << op << QSize(1, 5) << 1 << QImage::Format_ARGB32;
        // Bands that start inside a block.
        QTest::addRow("%s 133x70 two threads", qPrintable(op))
            << op << QSize(133, 70) << 2 << QImage::Format_ARGB32;
        // A one-bit picture goes Qt's own way.
        QTest::addRow("%s 37x23 1-bit", qPrintable(op)) << op << QSize(37, 23) << 1 << QImage::Format_Mono;
        // Large enough for huge pages.
        QTest::addRow("%s 2100x2000", qPrintable(op)) << op << QSize(2100, 2000) << 2 << QImage::Format_RGB32;
    }
}

void TestExactTurns::sameAsQt() {
    QFETCH(QString, op);
    QFETCH(QSize, size);
    QFETCH(int, threads);
    QFETCH(QImage::Format, format);
    SetProcessingThreads(threads);
    const QImage picture = Noise(size).convertToFormat(format, Qt::ThresholdDither);
    const QImage ours = Ours(picture, op);
    QCOMPARE(ours.format(), picture.format());
    QCOMPARE(ours, Qts(picture, op));
}

void TestExactTurns::spareWrittenOverOnlyWhenNothingElseHoldsIt() {
    const QImage picture = Noise(QSize(37, 23));
    QImage free(23, 37, QImage::Format_ARGB32);
    const uchar* freeBits = free.constBits();
    const QImage turned = TurnQuarters(picture, 1, std::move(free));
    QCOMPARE(turned.constBits(), freeBits);
    QCOMPARE(turned, QtTurn(picture, 1));

    // Held elsewhere, or of another size or format: left alone, the result in memory of its own.
    const QImage held = Noise(QSize(37, 23));
    const QImage heldBefore = held.copy();
    QCOMPARE(Flip(picture, Qt::Horizontal, held), picture.mirrored(true, false));
    QCOMPARE(held, heldBefore);
    QCOMPARE(TurnQuarters(picture, -1, Noise(QSize(37, 23))), QtTurn(picture, -1));
    QCOMPARE(TurnQuarters(picture, -1, Noise(QSize(23, 37), QImage::Format_RGB32)), QtTurn(picture, -1));

    // The picture itself as its own spare: it is held twice, so it is not written over.
    QImage self = picture;
    QCOMPARE(Flip(picture, Qt::Vertical, self), picture.mirrored(false, true));
    QCOMPARE(self, picture);
}

void TestExactTurns::undoStepLendsItsMemoryOnlyWhenItFits() {
    UndoStep undo;
    undo.Take(Noise(QSize(40, 30)));
    QVERIFY(undo.Spare(QSize(30, 40), QImage::Format_ARGB32).isNull());
    QVERIFY(undo.HasStep());
    QVERIFY(!undo.Spare(QSize(40, 30), QImage::Format_ARGB32).isNull());
    QVERIFY(!undo.HasStep());

    // A step the working copy still shares stays.
    const QImage working = Noise(QSize(40, 30));
    undo.Take(working);
    QVERIFY(undo.Spare(QSize(40, 30), QImage::Format_ARGB32).isNull());
    QVERIFY(undo.HasStep());
}

QTEST_GUILESS_MAIN(TestExactTurns)
#include "TestExactTurns.moc"
