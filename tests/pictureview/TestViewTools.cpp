// The mouse tools of the picture view, fed with events in view pixels, and the selections they
// leave as the masks the editing commands take.

#include "pictureview/MagicWand.h"
#include "pictureview/ToolDragShape.h"
#include "pictureview/ToolLasso.h"
#include "pictureview/ToolLayerMove.h"
#include "pictureview/ToolMagicWand.h"
#include "pictureview/ToolPolygon.h"
#include "pictureview/ToolZoomScroll.h"

#include <QtTest>

namespace {
// A 100 x 80 picture shown at 200 % in a 100 x 100 view, scrolled to (20, 40): picture point p
// is at view 2p - (20, 40).
struct Scene {
    PictureViewState state;
    explicit Scene(const QImage& picture = QImage()) {
        state.SetViewSize(QSize(100, 100));
        QImage p = picture;
        if (p.isNull()) {
            p = QImage(100, 80, QImage::Format_RGB32);
            p.fill(Qt::gray);
        }
        state.SetPicture(p);
        state.SetZoom(200);
        state.SetOrigin(QPointF(20, 40));
    }
    // Uses the test's scene: at 200 % with origin (20, 40), picture (30, 40) lands at view (40,
    // 40).
    QPointF at(double x, double y) const { return state.ToView(QPointF(x, y)); }
    void drag(ViewTool& tool, QPointF from, QPointF to) {
        tool.Press({at(from.x(), from.y())});
        // The midpoint move means every drag has at least one move between press and release, not
        // only the final one.
        tool.Move({(at(from.x(), from.y()) + at(to.x(), to.y())) / 2});
        tool.Move({at(to.x(), to.y())});
        tool.Release({at(to.x(), to.y())});
    }
    int selectedCount() const {
        const QImage mask = state.Selection.Mask(state.PictureSize());
        // A cleared selection yields a null mask, which counts as nothing selected.
        if (mask.isNull()) return 0;
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                const uchar v = mask.constScanLine(y)[x];
                // Masks must be strictly 0 or 255; any partial value from antialiasing stops the
                // test.
                if (v != 0 && v != 255) qFatal("mask value %d", v);
                n += v == 255;
            }
        return n;
    }
};
} // namespace

class TestViewTools : public QObject {
    Q_OBJECT
private slots:
    void rectangleAndEllipse();
    void shapesAreClippedToThePicture();
    void clickWithoutDragClears();
    void polygonClosesOnDoubleClick();
    void lassoFollowsTheHand();
    void magicWandTakesTheConnectedArea();
    void zoomToolClicksAndDrags();
    void layerMovesAndResizesByGrips();
};

void TestViewTools::rectangleAndEllipse() {
    Scene s;
    ToolRectangle rect(s.state);
    // A drag up and left is normalised; the end point is exclusive, so the rect covers pixels 20
    // to 29 and 30 to 39, and pixel (30, 40) is out.
    s.drag(rect, {30, 40}, {20, 30}); // dragged up and left
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(20, 30, 10, 10));
    const QImage mask = s.state.Selection.Mask(QSize(100, 80));
    QCOMPARE(mask.format(), QImage::Format_Grayscale8);
    QCOMPARE(s.selectedCount(), 100);
    QCOMPARE(mask.pixelColor(20, 30).value(), 255);
    QCOMPARE(mask.pixelColor(30, 40).value(), 0);

    ToolEllipse ellipse(s.state);
    s.drag(ellipse, {20, 30}, {40, 50});
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(20, 30, 20, 20));
    const int inside = s.selectedCount();
    // An ellipse in the 20 x 20 box has radius 10, about 314 pixels; the slack of 20 allows for
    // pixels along its edge.
    QVERIFY2(std::abs(inside - 314) < 20, qPrintable(QString::number(inside)));     // pi r^2 with r = 10
    QCOMPARE(s.state.Selection.Mask(QSize(100, 80)).pixelColor(20, 30).value(), 0); // a corner is out
}

void TestViewTools::shapesAreClippedToThePicture() {
    Scene s;
    ToolRectangle rect(s.state);
    // The drag runs past the 100 x 80 picture, so the rect is cut to 90 to 100 and 70 to 80, 10 x
    // 10 pixels.
    s.drag(rect, {90, 70}, {130, 120});
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(90, 70, 10, 10));
    QCOMPARE(s.selectedCount(), 100);
}

void TestViewTools::clickWithoutDragClears() {
    Scene s;
    ToolRectangle rect(s.state);
    s.drag(rect, {20, 30}, {40, 50});
    QVERIFY(!s.state.Selection.IsEmpty());
    // Press and release at one point is a click, which clears the selection so its mask is null.
    s.drag(rect, {25, 35}, {25, 35});
    QVERIFY(s.state.Selection.IsEmpty());
    QVERIFY(s.state.Selection.Mask(QSize(100, 80)).isNull());
}

void TestViewTools::polygonClosesOnDoubleClick() {
    Scene s;
    ToolPolygon polygon(s.state);
    for (QPointF p : {QPointF(20, 30), QPointF(60, 30), QPointF(20, 70)}) {
        polygon.Press({s.at(p.x(), p.y())});
        polygon.Release({s.at(p.x(), p.y())});
    }
    QVERIFY(s.state.Selection.IsEmpty()); // still open
    QVERIFY(!polygon.Rubber().isEmpty());
    // DoubleClick returns true when it closes the polygon into a selection.
    QVERIFY(polygon.DoubleClick({s.at(20, 70)}));
    polygon.Release({s.at(20, 70)}); // the double-click's own release follows it
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(20, 30, 40, 40));
    // The corners form a right triangle with legs of 40, an area of 800, allowing for pixels along
    // the diagonal.
    QVERIFY(std::abs(s.selectedCount() - 800) < 40); // half of 40 x 40
    QVERIFY(polygon.Rubber().isEmpty());
}

void TestViewTools::lassoFollowsTheHand() {
    Scene s;
    ToolLasso lasso(s.state);
    lasso.Press({s.at(20, 30)});
    for (QPointF p : {QPointF(40, 30), QPointF(40, 50), QPointF(20, 50)})
        lasso.Move({s.at(p.x(), p.y())});
    lasso.Release({s.at(20, 50)});
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(20, 30, 20, 20));
    // The lasso's path traces a 20 x 20 square, so exactly 400 pixels are selected.
    QCOMPARE(s.selectedCount(), 400);
}

void TestViewTools::magicWandTakesTheConnectedArea() {
    // Two near-red squares joined by nothing but a gap of black, and a far-red one.
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            picture.setPixel(x, y, qRgb(200, 0, 0));
            // The second square, at x 20 to 29, touches the first; the third, at x 40 to 49, is
            // cut off by black at x 30 to 39.
            picture.setPixel(x + 10, y, qRgb(210, 10, 5)); // touching, near in colour
            picture.setPixel(x + 30, y, qRgb(200, 0, 0));  // same colour, not connected
        }
    Scene s(picture);
    ToolMagicWand wand(s.state);
    // A release alone, with no press, is enough for the wand to select.
    wand.Release({s.at(12.5, 12.5)});
    QCOMPARE(s.state.Selection.BoundingRect(), QRect(10, 10, 20, 10));
    // The default tolerance takes both touching squares, 200 pixels, but not the black gap or the
    // unconnected third square.
    QCOMPARE(s.selectedCount(), 200);
    wand.Tolerance = 5;
    // A tolerance of 5 is below the second square's difference of 10 in red, so only the first
    // square's 100 pixels remain.
    wand.Release({s.at(12.5, 12.5)});
    QCOMPARE(s.selectedCount(), 100);
    // x = 100 is one past the last column of a 100-wide picture, so no mask is made.
    QVERIFY(MagicWandMask(picture, QPoint(100, 0), 10).isNull());
}

void TestViewTools::zoomToolClicksAndDrags() {
    Scene s;
    ToolZoomScroll tool(s.state);
    QList<std::pair<double, bool>> zooms;
    tool.Zoomed = [&](double zoom, bool in) { zooms.append({zoom, in}); };
    const QPointF click(30, 30);
    const QPointF under = s.state.ToPicture(click);
    tool.Press({click, Qt::LeftButton});
    // A one-pixel move between press and release still counts as a click, not a drag.
    tool.Move({click + QPointF(1, 0), Qt::LeftButton}); // a shaking hand still clicks
    tool.Release({click, Qt::LeftButton});
    tool.Press({click, Qt::RightButton});
    tool.Release({click, Qt::RightButton});
    // From 200 % a left click zooms in to 300 and a right click zooms out to 200, each reported
    // through Zoomed.
    QCOMPARE(zooms, (QList<std::pair<double, bool>>{{300, true}, {200, false}}));
    // Both zooms keep the picture point under the click where it was.
    QVERIFY((s.state.ToView(under) - click).manhattanLength() < 1e-6);
    // A drag scrolls with the hand and does not zoom.
    const QPointF origin = s.state.Origin();
    tool.Press({QPointF(50, 50)});
    tool.Move({QPointF(40, 45)});
    tool.Release({QPointF(40, 45)});
    // The hand moved (-10, -5) in view pixels, so the origin grows by (10, 5) and the picture
    // follows the hand.
    QCOMPARE(s.state.Origin(), origin + QPointF(10, 5));
    QCOMPARE(zooms.size(), 2);
}

void TestViewTools::layerMovesAndResizesByGrips() {
    Scene s;
    QImage stamp(10, 10, QImage::Format_RGB32);
    stamp.fill(Qt::black);
    const int layer = s.state.AddLayer(stamp, QRect(20, 30, 10, 10));
    ToolLayerMove tool(s.state);
    // Pressing inside the layer and dragging by (10, 5) moves its rect from (20, 30) to (30, 35).
    s.drag(tool, {25, 35}, {35, 40}); // inside: moves
    QCOMPARE(tool.ActiveLayer(), layer);
    QCOMPARE(s.state.Layer(layer).rect, QRect(30, 35, 10, 10));
    QCOMPARE(tool.Grips().size(), 8);
    // The bottom-right grip sits on the layer's outer corner.
    s.drag(tool, {40, 45}, {50, 50});
    QCOMPARE(s.state.Layer(layer).rect, QRect(30, 35, 20, 15));
    // A press on bare picture lets the layer go.
    s.drag(tool, {5, 5}, {8, 8});
    QCOMPARE(tool.ActiveLayer(), 0);
    QCOMPARE(s.state.Layer(layer).rect, QRect(30, 35, 20, 15));
}

QTEST_GUILESS_MAIN(TestViewTools)
#include "TestViewTools.moc"
