// The editing dialogs. Colour and effect: live preview behind the lock box, OK runs the changed
// pages' operations on the whole picture (in the selection), cancel hands nothing back. Resize: previews
// resample the result further, reset starts again, OK resamples. Rotate: the preview turns the
// picture as handed over. Border: a double-click on a colour confirms it.

#include "editing/ColorAdjust.h"
#include "pictureview/PictureView.h"
#include "editing/Resample.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "viewer/HsvBox.h"
#include "viewer/UnitFrmBorder.h"
#include "viewer/UnitFrmColor.h"
#include "viewer/UnitFrmEffect.h"
#include "viewer/UnitFrmResize.h"
#include "viewer/UnitFrmRotate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
QImage Pattern() {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, (x + y) % 256));
    return image;
}

// The number boxes of the shown page, in their order.
QList<QSpinBox*> Boxes(QDialog& dialog) {
    return dialog.findChild<QTabWidget*>()->currentWidget()->findChildren<QSpinBox*>();
}

QImage ResultPreview(QDialog& dialog) {
    return dialog.findChild<QLabel*>("after")->pixmap().toImage();
}

void ShowPage(QDialog& dialog, const QString& title) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
}
} // namespace

class TestFrmEditDialogs : public QObject {
    Q_OBJECT
private slots:
    void previewFollowsTheLockBox();
    void okRunsThePageInTheSelection();
    void everyChangedPageIsApplied();
    void effectPagesAndCancel();
    void resizePreviewsResampleTheResult();
    void rotatePreviewTurnsThePicture();
    void borderDoubleClickConfirmsTheColour();
};

void TestFrmEditDialogs::previewFollowsTheLockBox() {
    TFrmColor dialog(Pattern(), QImage(), false);
    ShowPage(dialog, "RGB");
    const QImage before = ResultPreview(dialog);
    Boxes(dialog).at(0)->setValue(120);
    QCOMPARE(ResultPreview(dialog), before); // not locked: no live preview
    dialog.findChild<QCheckBox*>()->setChecked(true);
    QVERIFY(ResultPreview(dialog) != before);
    const QImage red = ResultPreview(dialog);
    Boxes(dialog).at(1)->setValue(-100);
    QVERIFY(ResultPreview(dialog) != red); // locked: every change shows
    QVERIFY(dialog.LockPreview());
}

void TestFrmEditDialogs::okRunsThePageInTheSelection() {
    QImage mask(300, 200, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 10; y < 20; ++y)
        memset(mask.scanLine(y) + 10, 255, 10);
    TFrmColor dialog(Pattern(), mask, true);
    ShowPage(dialog, "RGB");
    Boxes(dialog).at(2)->setValue(-50);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Result(), AdjustRgb(Pattern(), 0, 0, -50, mask));
    QCOMPARE(dialog.Result().pixel(0, 0), Pattern().pixel(0, 0));
}

// Brightness set on one page stays when the user goes on to another: the preview shows both, and
// OK applies both.
void TestFrmEditDialogs::everyChangedPageIsApplied() {
    TFrmColor dialog(Pattern(), QImage(), true);
    ShowPage(dialog, QStringLiteral("对比度"));
    Boxes(dialog).at(1)->setValue(50);
    ShowPage(dialog, "HSL");
    Boxes(dialog).at(1)->setValue(-100);
    TFrmColor hslOnly(Pattern(), QImage(), true);
    ShowPage(hslOnly, "HSL");
    Boxes(hslOnly).at(1)->setValue(-100);
    QVERIFY(ResultPreview(dialog) != ResultPreview(hslOnly));
    dialog.accept();
    QCOMPARE(dialog.Result(), AdjustHsl(AdjustContrastBrightness(Pattern(), 0, 50, QImage()), 0, -100, 0, QImage()));
}

void TestFrmEditDialogs::effectPagesAndCancel() {
    TFrmEffect dialog(Pattern(), QImage(), true);
    const QStringList expected{"自定义滤镜", "凹凸贴图", "透镜", "波浪", "形态滤镜", "旋转"};
    auto* tabs = dialog.findChild<QTabWidget*>();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, expected);
    ShowPage(dialog, "旋转");
    Boxes(dialog).at(0)->setValue(90);
    dialog.reject();
    QVERIFY(dialog.Result().isNull());
    dialog.accept();
    QCOMPARE(dialog.Result().size(), QSize(200, 300));
}

void TestFrmEditDialogs::resizePreviewsResampleTheResult() {
    // One-pixel stripes: a half-size round trip with "None" cannot give them back.
    QImage stripes(40, 20, QImage::Format_RGB32);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TFrmResize dialog(stripes);
    dialog.show();
    QCOMPARE(dialog.Edit1->value(), 40);
    QCOMPARE(dialog.Edit2->value(), 20);
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("None"));
    dialog.Edit1->setValue(20);
    QCOMPARE(dialog.Edit2->value(), 10);
    dialog.PeviewButton->click();
    QCOMPARE(dialog.Result().size(), QSize(20, 10));
    dialog.Edit1->setValue(40);
    dialog.PeviewButton->click();
    QCOMPARE(dialog.Result().size(), QSize(40, 20));
    QVERIFY(dialog.Result() != stripes); // resampled from the half-size result: coarse
    dialog.ResetBtn->click();
    QCOMPARE(dialog.Result().convertToFormat(QImage::Format_RGB32), stripes);
    QCOMPARE(dialog.ImageEnView2->toolTip(), QStringLiteral("缩放 (100.00%)"));
    // OK without a preview still resamples to the typed size with the chosen filter.
    dialog.CheckBox1->setChecked(false);
    dialog.Edit1->setValue(30);
    dialog.ComboBox1->setCurrentText(QStringLiteral("Lanczos3"));
    QCOMPARE(dialog.Edit2->value(), 20);
    dialog.Button1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Result(), Resample(stripes, QSize(30, 20), ResampleFilter::Lanczos3));

    // A size the readers would refuse is refused before anything is resampled; OK does not close.
    const ShowMsgRecorder shown;
    dialog.setResult(QDialog::Rejected);
    dialog.Edit1->setValue(65500);
    dialog.Edit2->setValue(2000);
    dialog.PeviewButton->click();
    dialog.Button1->click();
    QCOMPARE(shown.messages, QStringList(2, QStringLiteral("结果图片过大，无法完成此操作")));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.Result().size(), QSize(30, 20));
}

void TestFrmEditDialogs::rotatePreviewTurnsThePicture() {
    QImage blue(60, 40, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    TFrmRotate dialog(blue);
    const PictureViewState& preview = dialog.ImageEnView1->State();
    QCOMPARE(preview.Picture(), blue);
    dialog.TrackBar1->setValue(45);
    QCOMPARE(dialog.Angle(), 45);
    QVERIFY(preview.PictureSize().width() > 60 && preview.PictureSize().height() > 40);
    QCOMPARE(preview.Picture().pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(dialog.AngleBox->value(), 45); // the angle is shown as a number
    dialog.TrackBar1->setValue(0);
    QCOMPARE(preview.Picture(), blue);
    dialog.AngleBox->setValue(30); // and can be typed
    QCOMPARE(dialog.Angle(), 30);

    // A picture larger than the preview is shown whole from the start.
    TFrmRotate large(QImage(1200, 800, QImage::Format_RGB32));
    large.show();
    QVERIFY(QTest::qWaitForWindowExposed(&large));
    QVERIFY(large.ImageEnView1->State().VisiblePictureRect().contains(QRectF(0, 0, 1200, 800)));
}

void TestFrmEditDialogs::borderDoubleClickConfirmsTheColour() {
    TFrmBorder dialog;
    QCOMPARE(dialog.BorderWidth(), 5);
    QCOMPARE(dialog.Colour().rgb(), qRgb(0, 0, 0));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Top right of the field: full saturation and value of hue 0.
    const QPoint at(dialog.HSVBox1->width() - 30, 0);
    QTest::mouseDClick(dialog.HSVBox1, Qt::LeftButton, {}, at);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    const QColor chosen = dialog.Colour();
    QCOMPARE(chosen.hsvHue(), 0);
    QVERIFY2(chosen.red() > 200 && chosen.green() < 40 && chosen.value() == 255, qPrintable(chosen.name()));
}

QTEST_MAIN(TestFrmEditDialogs)
#include "TestFrmEditDialogs.moc"
