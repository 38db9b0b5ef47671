// The mouse tools and the view commands: navigator, ruler, help bar, print preview, export, back.

#include "browser/CommandScope.h"
#include "browser/ExportDialog.h"
#include "browser/PictureCommands.h"
#include "codecs/PictureWriter.h"
#include "pictureview/PictureView.h"
#include "shell/ShowMsg.h"
#include "viewer/RulerBox.h"
#include "viewer/UnitFrmNav.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

// Each button in BtnSelect stands at the same position as its mouse mode in modes, so the two
// lists must keep the same order. A sender that is not in the list changes no mode, but the
// selection has already been cleared.
void TFrmView::BtnSelectClick(QAction* sender) {
    ImageEnView1->Deselect();
    static constexpr PictureView::MouseMode modes[] = {
        PictureView::MouseMode::ZoomScroll, PictureView::MouseMode::Rectangle,
        PictureView::MouseMode::Ellipse,    PictureView::MouseMode::Polygon,
        PictureView::MouseMode::MagicWand,  PictureView::MouseMode::Lasso};
    for (size_t i = 0; i < BtnSelect.size(); ++i)
        if (sender == BtnSelect[i]) ImageEnView1->SetMouseMode(modes[i]);
}

void TFrmView::BtnNavClick() {
    // The navigator button toggles: a second click hides the window again.
    if (NavWindow->isVisible()) return NavWindow->hide();
    // Placed when first shown, once this window has its final place on the screen.
    if (!navPlaced_) {
        navPlaced_ = true;
        // Example: if this window's frame starts at x 100 and the view's top sits at screen y 80,
        // the navigator lands at (105, 100).
        NavWindow->move(geometry().left() + 5, mapToGlobal(ImageEnView1->geometry().topLeft()).y() + 20);
    }
    NavWindow->show();
    NavWindow->raise();
}

void TFrmView::BtnRulerClick() {
    RulerBox1->setVisible(!RulerBox1->isVisible());
    BtnRuler->setChecked(RulerBox1->isVisible());
}

void TFrmView::BtnHelpClick() {
    TipsBar->setWindowOpacity(1.0);
    // Full opacity as a count from 255 that TimerHelpTimer lowers by one on each tick, so the fade
    // takes 255 ticks.
    helpOpacity_ = 255;
    TipsBar->adjustSize();
    const QRect area = ImageEnView1->geometry();
    // Puts the bar 20 pixels in from the view's top right corner, in screen coordinates.
    TipsBar->move(mapToGlobal(area.topLeft()) + QPoint(area.width() - TipsBar->width() - 20, 20));
    TipsBar->show();
    TimerHelp->start();
}

void TFrmView::TimerHelpTimer() {
    // Example: after 128 ticks the bar shows at 127/255, about half opacity; at 0 it hides and the
    // timer stops.
    --helpOpacity_;
    TipsBar->setWindowOpacity(helpOpacity_ / 255.0);
    if (helpOpacity_ <= 0) {
        TipsBar->hide();
        TimerHelp->stop();
    }
}

void TFrmView::BtnPrviewClick() {
    if (!HasPicture()) return;
    // A running text layer is dropped before the copy is taken, so unsaved text is not printed.
    EndTextMode();
    const QImage picture = WorkingCopy();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowState(Qt::WindowMaximized);
    // The picture is captured by reference, which holds because exec() keeps the preview modal
    // inside this method. It is scaled to fit the page at its own aspect ratio: a 4000×3000
    // picture on a 9000×12000 page gets a 9000×6750 viewport, and the window in picture pixels
    // maps the whole image onto it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&picture](QPrinter* target) {
        QPainter p(target);
        const QRect page = p.viewport();
        QSize size = picture.size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        p.setViewport(QRect(page.topLeft(), size));
        p.setWindow(picture.rect());
        p.drawImage(0, 0, picture);
    });
    preview.exec();
}

void TFrmView::BtnExportClick() {
    if (!HasPicture() || !row_) return;
    EndTextMode();
    const QString title = row_->PicName;
    const int id = workingId_;
    // The AskExportPath hook is used when it is set; otherwise the global export dialog asks.
    const QString path = AskExportPath ? AskExportPath(title) : ::AskExportPath(this, title);
    // An empty path means the dialog was cancelled. A changed workingId_ means another picture is
    // now shown, so its copy is not exported under the old title.
    if (path.isEmpty() || workingId_ != id) return;
    QString error;
    {
        CommandScope scope(this);
        error = WritePicture(WorkingCopy(), path);
    }
    // WritePicture reports success with an empty error string.
    if (!error.isEmpty()) ShowMsg(QStringLiteral("导出失败：%1").arg(error));
}

void TFrmView::BtnExploreClick() {
    close();
}
