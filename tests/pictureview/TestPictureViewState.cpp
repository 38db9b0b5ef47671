// The picture view's state without a screen: fitting, zooming about a point, scrolling limits,
// centring, layers, the zoom steps, and painting only what is visible.

#include "pictureview/PictureViewState.h"
#include "pictureview/ViewPainter.h"
#include "pictureview/ZoomSteps.h"

#include <QPainter>
#include <QtTest>

namespace {
QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

class TestPictureViewState : public QObject {
    Q_OBJECT
private slots:
    void fitChoosesTheSmallerScale_data();
    void fitChoosesTheSmallerScale();
    void zoomKeepsTheAnchorAndScrollStaysInside();
    void smallPictureIsCentred();
    void zeroZoomKeepsTheLastOne();
    void clickZoomSteps_data();
    void clickZoomSteps();
    void viewerStepsReachZero();
    void layersAreClippedAndWhiteIsTransparent();
    void standInIsReplacedOnlyBySameSize();
    void editKeepsTheSelectionOnlyAtTheSameSize();
    void paintingAtHighZoomDrawsTheVisiblePart();
};

void TestPictureViewState::fitChoosesTheSmallerScale_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<double>("zoom");
    // Fit is the smaller of the two view-to-picture ratios: wide gives min(1600/4000, 1000/1000) =
    // 0.4, so 40 %; tall gives min(1.6, 0.25), so 25 %; the small picture gives min(10, 10), so
    // 1000 %, above 100 %.
    QTest::newRow("wide picture") << QSize(4000, 1000) << QSize(1600, 1000) << 40.0;
    QTest::newRow("tall picture") << QSize(1000, 4000) << QSize(1600, 1000) << 25.0;
    QTest::newRow("small picture grows") << QSize(160, 100) << QSize(1600, 1000) << 1000.0;
}

void TestPictureViewState::fitChoosesTheSmallerScale() {
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(double, zoom);
    PictureViewState s;
    s.SetViewSize(view);
    s.SetPicture(Filled(picture, Qt::red));
    // The zoom is moved away from the fit first, so the checks below show that Fit() sets the zoom
    // and does not only report it.
    s.SetZoom(300);
    QCOMPARE(s.Fit(), zoom);
    QCOMPARE(s.Zoom(), zoom);
    QCOMPARE(s.MaxOrigin(), QPointF(0, 0));
    // The half-pixel inset lets edges that land exactly on the view's border still count as inside
    // despite floating-point rounding.
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(view)).contains(s.PictureInView().adjusted(0.5, 0.5, -0.5, -0.5)));
}

void TestPictureViewState::zoomKeepsTheAnchorAndScrollStaysInside() {
    PictureViewState s;
    s.SetViewSize(QSize(200, 100));
    s.SetPicture(Filled(QSize(400, 300), Qt::red));
    // Zoom() reads 100 right after SetPicture although the 400 x 300 picture is larger than the
    // 200 x 100 view, so setting a picture does not fit it.
    QCOMPARE(s.Zoom(), 100.0);
    const QPointF anchor(50, 40);
    const QPointF under = s.ToPicture(anchor);
    s.SetZoom(250, anchor);
    QVERIFY((s.ToView(under) - anchor).manhattanLength() < 1e-9);
    // Scrolling stops at the picture's edges.
    s.SetOrigin(QPointF(-50, 1e6));
    // At 250 % the picture is 1000 x 750; the view is 100 tall, so y clamps to 750 - 100 = 650,
    // and the negative x clamps to 0.
    QCOMPARE(s.Origin(), QPointF(0, 750 - 100));
    s.ScrollBy(QPointF(1e6, 0));
    QCOMPARE(s.Origin().x(), 1000.0 - 200);
    const QRectF visible = s.VisiblePictureRect();
    // With the origin at its maximum the view shows 200 / 2.5 = 80 by 100 / 2.5 = 40 picture
    // pixels, ending at the picture's corner.
    QCOMPARE(visible.size(), QSizeF(80, 40));
    QCOMPARE(visible.bottomRight(), QPointF(400, 300));
}

void TestPictureViewState::smallPictureIsCentred() {
    PictureViewState s;
    s.SetViewSize(QSize(300, 200));
    s.SetPicture(Filled(QSize(100, 50), Qt::red));
    // A picture smaller than the view sits in the middle: (300 - 100) / 2 = 100 and (200 - 50) / 2
    // = 75.
    QCOMPARE(s.PictureInView(), QRectF(100, 75, 100, 50));
    s.ScrollBy(QPointF(20, 20)); // nothing to scroll
    QCOMPARE(s.Origin(), QPointF(0, 0));
    // The view's centre (150, 100) maps back to the picture's centre.
    QCOMPARE(s.ToPicture(QPointF(150, 100)), QPointF(50, 25));
}

void TestPictureViewState::zeroZoomKeepsTheLastOne() {
    PictureViewState s;
    s.SetViewSize(QSize(300, 200));
    s.SetPicture(Filled(QSize(100, 50), Qt::red));
    s.SetZoom(2);
    // A zoom of 0 is ignored, and the previous zoom of 2 stays.
    s.SetZoom(0);
    QCOMPARE(s.Zoom(), 2.0);
}

void TestPictureViewState::clickZoomSteps_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("100") << 100.0 << 200.0 << 75.0;
    QTest::newRow("between stops") << 40.0 << 50.0 << 33.0;
    QTest::newRow("200") << 200.0 << 300.0 << 100.0;
    // A zoom off the regular stops, as a fit can leave, steps to nearby whole values rather than
    // staying fractional.
    QTest::newRow("fitted 637.4") << 637.4 << 737.0 << 538.0;
    QTest::newRow("lowest") << 2.0 << 5.0 << 2.0;
}

void TestPictureViewState::clickZoomSteps() {
    QFETCH(double, from);
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(ClickZoomIn(from), in);
    QCOMPARE(ClickZoomOut(from), out);
}

void TestPictureViewState::viewerStepsReachZero() {
    QList<int> in{100};
    for (int i = 0; i < 4; ++i)
        in << StepZoom(in.constLast(), true);
    // Each step multiplies or divides by 1.5 and drops the fraction: 337 * 1.5 = 505.5 gives 505,
    // and going down, 1 / 1.5 gives 0.
    QCOMPARE(in, (QList<int>{100, 150, 225, 337, 505}));
    QList<int> out{100};
    while (out.constLast() > 0)
        out << StepZoom(out.constLast(), false);
    QCOMPARE(out, (QList<int>{100, 66, 44, 29, 19, 12, 8, 5, 3, 2, 1, 0}));
    // Zero is a fixed point of StepZoom, so stepping in from 0 cannot leave it and the loop above
    // ends there.
    QCOMPARE(StepZoom(0, true), 0);
}

void TestPictureViewState::layersAreClippedAndWhiteIsTransparent() {
    PictureViewState s;
    s.SetViewSize(QSize(100, 100));
    s.SetPicture(Filled(QSize(40, 30), Qt::blue));
    QImage stamp = Filled(QSize(10, 10), Qt::white);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            stamp.setPixel(x, y, qRgb(255, 0, 0));
    // Shown at twice its own size, reaching past the picture's right edge.
    const int layer = s.AddLayer(stamp, QRect(30, 0, 20, 20));
    // The picture itself is layer 0, as the LayerAt and LayerCount checks below show, so the first
    // added layer is 1.
    QCOMPARE(layer, 1);
    // The layer's display rect spans x 30 to 50, but the picture is 40 wide, so only 10 columns
    // remain; its 20 rows fit inside the 30-row picture.
    QCOMPARE(s.LayerVisibleRect(layer), QRect(30, 0, 10, 20));
    QCOMPARE(s.LayerAt(QPointF(35, 5)), 1);
    QCOMPARE(s.LayerAt(QPointF(45, 5)), 0); // outside the picture
    s.MergeLayers();
    QCOMPARE(s.LayerCount(), 1);
    const QImage merged = s.Picture();
    QCOMPARE(merged.size(), QSize(40, 30));
    // Picture pixel (31, 1) lies in the layer's first stamp pixel, which is white, so the blue
    // picture shows through.
    QCOMPARE(merged.pixel(31, 1), qRgb(0, 0, 255)); // white let the picture through
    // Picture pixel (36, 6) is 6 pixels into a layer shown at twice its size, so it reads stamp
    // pixel (3, 3), inside the red square.
    QCOMPARE(merged.pixel(36, 6), qRgb(255, 0, 0)); // stretched to its display size
}

void TestPictureViewState::standInIsReplacedOnlyBySameSize() {
    PictureViewState s;
    // The 50 x 40 image is shown for a declared 200 x 160 size, and PictureSize reports the
    // declared one.
    s.SetPicture(Filled(QSize(50, 40), Qt::red), QSize(200, 160));
    QVERIFY(s.IsStandIn());
    QCOMPARE(s.PictureSize(), QSize(200, 160));
    // 100 x 80 has the declared aspect ratio but not its size, and ReplaceStandIn refuses it.
    QVERIFY(!s.ReplaceStandIn(Filled(QSize(100, 80), Qt::red)));
    QVERIFY(s.ReplaceStandIn(Filled(QSize(200, 160), Qt::green)));
    QVERIFY(!s.IsStandIn());
}

void TestPictureViewState::editKeepsTheSelectionOnlyAtTheSameSize() {
    PictureViewState s;
    s.SetPicture(Filled(QSize(40, 30), Qt::red));
    QPainterPath square;
    square.addRect(5, 5, 10, 10);
    s.Selection.SetShape(square);
    s.ReplacePicture(Filled(QSize(40, 30), Qt::green));
    // A replacement of equal size leaves the selection's shape as it was.
    QCOMPARE(s.Selection.BoundingRect(), QRect(5, 5, 10, 10));
    s.ReplacePicture(Filled(QSize(30, 40), Qt::green)); // turned: the shape no longer fits
    QVERIFY(s.Selection.IsEmpty());
    QCOMPARE(s.PictureSize(), QSize(30, 40));
    QVERIFY(!s.IsStandIn());
}

void TestPictureViewState::paintingAtHighZoomDrawsTheVisiblePart() {
    // Left half black, right half white; at 1000 % scrolled to the middle the view shows both.
    QImage picture = Filled(QSize(100, 10), Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 50; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    // At 1000 % the 1000 x 100 picture overflows the 200-wide view, which shows picture x 40 to
    // 60; at 50 % the whole 50 x 5 picture fits, so both the clipped and the whole-picture paths
    // are drawn.
    for (double zoom : {1000.0, 50.0}) {
        PictureViewState s;
        s.SetViewSize(QSize(200, 100));
        s.SetPicture(picture);
        s.SetZoom(zoom);
        s.CentreOn(QPointF(50, 5));
        QImage screen(200, 100, QImage::Format_RGB32);
        QPainter p(&screen);
        ViewPainter painter;
        painter.Paint(p, s, screen.rect());
        p.end();
        // Points 5 picture pixels on each side of the black-white edge at x = 50.
        const QPoint blackAt = s.ToView(QPointF(45, 5)).toPoint();
        const QPoint whiteAt = s.ToView(QPointF(55, 5)).toPoint();
        QVERIFY2(screen.rect().contains(blackAt) && screen.rect().contains(whiteAt),
                 qPrintable(QString::number(zoom)));
        QCOMPARE(screen.pixel(blackAt), qRgb(0, 0, 0));
        QCOMPARE(screen.pixel(whiteAt), qRgb(255, 255, 255));
    }
}

QTEST_GUILESS_MAIN(TestPictureViewState)
#include "TestPictureViewState.moc"
