// The resize dialog's size fields: the other side follows in proportion, halves to even, the
// guard that keeps the fields from answering each other, and the zoom hint.

#include "viewer/ResizeFields.h"

#include <QtTest>

namespace {
// Fields wired as the dialog wires them: writing one reports its change back.
struct Fields {
    ResizeFields fields;
    QString width, height;
    int writes = 0;
    // Each writer counts a write, stores the text and feeds it back through the edit handler, as a
    // real field's change signal would. This re-entry is what the Updating guard must ignore. Fill
    // at the end writes both sides once.
    Fields(int w, int h) {
        fields.OrigW = w;
        fields.OrigH = h;
        fields.SetWidth = [this](int value) {
            ++writes;
            width = QString::number(value);
            fields.WidthEdited(width);
        };
        fields.SetHeight = [this](int value) {
            ++writes;
            height = QString::number(value);
            fields.HeightEdited(height);
        };
        fields.Fill();
    }
    void typeWidth(const QString& text) {
        width = text;
        fields.WidthEdited(text);
    }
    void typeHeight(const QString& text) {
        height = text;
        fields.HeightEdited(text);
    }
};
} // namespace

class TestResizeFields : public QObject {
    Q_OBJECT
private slots:
    void typedSideSetsTheOther_data();
    void typedSideSetsTheOther();
    void fillingAndUnkeptProportionsLeaveTheOtherSide();
    void largeSidesDoNotOverflow();
    void zoomHint();
};

void TestResizeFields::typedSideSetsTheOther_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("typedWidth");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("other");
    // 200 × 300 / 400 = 150. For the next row, 100 × 400 / 300 = 133.33, which becomes 133.
    QTest::newRow("400x300 width 200") << QSize(400, 300) << true << "200"
                                       << "150";
    QTest::newRow("400x300 height 100") << QSize(400, 300) << false << "100"
                                        << "133";
    // 0.75 rounds to 1. The 4 x 2 rows show halves going to even: 2.5 becomes 2 and 3.5 becomes 4.
    QTest::newRow("400x300 width 1 (0.75)") << QSize(400, 300) << true << "1"
                                            << "1";
    QTest::newRow("4x2 width 5 (2.5 to even)") << QSize(4, 2) << true << "5"
                                               << "2";
    QTest::newRow("4x2 width 7 (3.5 to even)") << QSize(4, 2) << true << "7"
                                               << "4";
    // Empty or non-numeric input counts as 0, so the other side becomes 0.
    QTest::newRow("empty counts as 0") << QSize(400, 300) << true << ""
                                       << "0";
    QTest::newRow("not a number counts as 0") << QSize(400, 300) << false << "abc"
                                              << "0";
}

void TestResizeFields::typedSideSetsTheOther() {
    QFETCH(QSize, picture);
    QFETCH(bool, typedWidth);
    QFETCH(QString, typed);
    QFETCH(QString, other);
    Fields f(picture.width(), picture.height());
    QCOMPARE(f.width, QString::number(picture.width()));
    QCOMPARE(f.height, QString::number(picture.height()));
    // The counter is cleared after the constructor's Fill, so only writes caused by typing are
    // counted.
    f.writes = 0;
    if (typedWidth) {
        f.typeWidth(typed);
        QCOMPARE(f.height, other);
    } else {
        f.typeHeight(typed);
        QCOMPARE(f.width, other);
    }
    // The written field's change came back and was ignored: the typed field kept what was typed.
    QCOMPARE(f.writes, 1);
    QCOMPARE(typedWidth ? f.width : f.height, typed);
    QVERIFY(!f.fields.Updating);
}

void TestResizeFields::fillingAndUnkeptProportionsLeaveTheOtherSide() {
    Fields f(400, 300);
    f.fields.OrigW = 10; // filling writes both sides as they are, without the arithmetic
    f.fields.OrigH = 90;
    f.fields.Fill();
    QCOMPARE(f.width, QStringLiteral("10"));
    QCOMPARE(f.height, QStringLiteral("90"));
    // Once proportions are not kept, typing writes nothing to the other side.
    f.fields.KeepProportion = false;
    f.writes = 0;
    f.typeWidth("55");
    f.typeHeight("7");
    QCOMPARE(f.writes, 0);
    QCOMPARE(f.width, QStringLiteral("55"));
}

void TestResizeFields::largeSidesDoNotOverflow() {
    // 65000 × 65000 is about 4.2 billion, past a 32-bit int, yet the exact 105625 comes back.
    QCOMPARE(ProportionalSide(65000, 40000, 65000), 105625);
    // A zero side answers 0.
    QCOMPARE(ProportionalSide(5, 0, 7), 0);
}

void TestResizeFields::zoomHint() {
    // The percentage always shows two decimals.
    QCOMPARE(ZoomHint(100), QStringLiteral("缩放 (100.00%)"));
    QCOMPARE(ZoomHint(2.5), QStringLiteral("缩放 (2.50%)"));
}

QTEST_MAIN(TestResizeFields)
#include "TestResizeFields.moc"
