// Zoom by menu, steps and mouse; full screen; the keys; the double-click on the picture.

#include "pictureview/PictureView.h"
#include "pictureview/ZoomSteps.h"
#include "viewer/RulerBox.h"
#include "viewer/UnitFrmScale.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

#include <cmath>

void TFrmView::SetCustomZoom(int pct) {
    ZMX[12]->setChecked(true);
    ZMX[12]->setData(pct);
    ZoomMode = QStringLiteral("CST");
    ZoomPct = pct;
}

void TFrmView::ZMXClick(QAction* sender) {
    // The menu has moved its mark to the item clicked; it goes back unless that item takes effect.
    if (curItem_ < 0) return MarkZoomItem();
    if (sender == ZMX[11]) {
        ZoomMode = QStringLiteral("FIT");
        ZoomPct = int(ImageEnView1->Fit());
    } else if (sender == ZMX[10]) {
        ZoomMode = QStringLiteral("ACT");
        ZoomPct = 100;
        ImageEnView1->SetZoom(ZoomPct);
    } else if (sender == ZMX[12]) {
        const std::optional<double> value =
            AskCustomZoom ? AskCustomZoom(ZoomPct) : TFrmScale::Ask(this, ZoomPct);
        if (!value || !(*value > 0)) return MarkZoomItem();
        SetCustomZoom(int(std::trunc(*value)));
        ImageEnView1->SetZoom(ZoomPct);
    } else {
        ZoomMode = sender->text().chopped(1);
        ZoomPct = ZoomMode.toInt();
        ImageEnView1->SetZoom(ZoomPct);
    }
    ShowZoomPct();
    MarkZoomItem();
}

void TFrmView::MarkZoomItem() {
    QAction* item = ZMX[10];
    if (ZoomMode == QLatin1String("FIT"))
        item = ZMX[11];
    else if (ZoomMode == QLatin1String("CST"))
        item = ZMX[12];
    for (int i = 0; i < 10; ++i)
        if (ZMX[size_t(i)]->text() == ZoomMode + '%') item = ZMX[size_t(i)];
    item->setChecked(true);
}

void TFrmView::BtnZoomClick(QObject* sender) {
    if (curItem_ < 0) return;
    SetCustomZoom(StepZoom(ZoomPct, sender == BtnZoomIn));
    // At 0 % the view keeps its last zoom; only the figure shows 0.
    ImageEnView1->SetZoom(ZoomPct);
    ShowZoomPct();
}

void TFrmView::ImageEnView1ZoomIn(double zoom) {
    ImageEnView1->viewport()->setCursor(QCursor(Qt::PointingHandCursor));
    SetCustomZoom(int(std::trunc(zoom)));
    ShowZoomPct();
}

void TFrmView::ImageEnView1ZoomOut(double zoom) {
    ImageEnView1->viewport()->setCursor(QCursor(Qt::PointingHandCursor));
    SetCustomZoom(int(std::trunc(zoom)));
    ShowZoomPct();
}

void TFrmView::BtnFullClick() {
    PostPending();
    fullScreen_ = true;
    tools->hide();
    tool2->hide();
    ExPanel1->hide();
    StatusBar1->hide();
    RulerBox1->hide();
    ImageEnView1->SetBorderShown(false);
    ImageEnView1->SetScrollBarsShown(false);
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void TFrmView::ExitFullScreen() {
    fullScreen_ = false;
    setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    tool2->show();
    tools->show();
    RulerBox1->setVisible(BtnRuler->isChecked());
    StatusBar1->show();
    ImageEnView1->SetBorderShown(true);
    ImageEnView1->SetScrollBarsShown(true);
}

void TFrmView::ImageEnView1DblClick() {
    if (fullScreen_)
        ExitFullScreen();
    else if (ImageEnView1->Mode() != PictureView::MouseMode::Polygon)
        BtnExploreClick();
}

void TFrmView::FormKeyDown(int key) {
    // Any key ends a running transition at once.
    ImageEnView1->FinishTransition();
    switch (key) {
    case Qt::Key_Escape:
        fullScreen_ ? ExitFullScreen() : BtnFullClick();
        break;
    case Qt::Key_Left:
        if (BtnPrv->isEnabled()) BtnShowClick(BtnPrv);
        break;
    case Qt::Key_Right:
        if (BtnNext->isEnabled()) BtnShowClick(BtnNext);
        break;
    case Qt::Key_Space:
        BtnPlay->setChecked(!BtnPlay->isChecked());
        BtnPlayClick();
        break;
    case Qt::Key_Up:
        BtnZoomClick(BtnZoomIn);
        break;
    case Qt::Key_Down:
        BtnZoomClick(BtnZoomOut);
        break;
    default:
        break;
    }
}

bool TFrmView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) keyInHand_ = nullptr;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A window opening or closing may be a dialog or menu: the slide show follows once it is in
    // place (a modal dialog counts as one only after its show event).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && widget && widget->isWindow() &&
        widget != this)
        QTimer::singleShot(0, this, &TFrmView::FollowDialogs);
    // A key press goes to the focus widget and then up through its parents: act on it once. Space
    // and the arrows typed into a title or remark are the text's own, not the show's or the zoom's.
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this && event != keyInHand_) {
        keyInHand_ = event;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || !qobject_cast<QLineEdit*>(QApplication::focusWidget())) FormKeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}
