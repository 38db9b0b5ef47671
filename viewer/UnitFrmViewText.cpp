// The text tool: a line of text on a layer above the picture, moved and resized with the mouse
// and changed through the right-click menu. The save merges the layer; anything else drops it.

#include "editing/PictureOps.h"
#include "pictureview/PictureView.h"
#include "editing/Selection.h"
#include "editing/TextStamp.h"
#include "pictureview/ToolLayerMove.h"
#include "shell/ShowMsg.h"
#include "viewer/TextFontDialog.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>

void TFrmView::BuildTextTool() {
    TextFont = DefaultStampFont();
    TextColor = DefaultStampColor();
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("更改文字"));
    N2 = PopupMenu1->addAction(QStringLiteral("更改字体"));
    N3 = PopupMenu1->addAction(QStringLiteral("更改文字角度"));
    connect(N1, &QAction::triggered, this, &TFrmView::N1Click);
    connect(N2, &QAction::triggered, this, &TFrmView::N2Click);
    connect(N3, &QAction::triggered, this, &TFrmView::N3Click);
    // The menu belongs to the tool: it only opens while the text layer is there.
    ImageEnView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImageEnView1, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (HasTextLayer()) PopupMenu1->popup(ImageEnView1->viewport()->mapToGlobal(at));
    });
    connect(BtnText, &QAction::triggered, this, &TFrmView::BtnTextClick);
}

bool TFrmView::HasTextLayer() const {
    return ImageEnView1->State().LayerCount() >= 2;
}

void TFrmView::BtnTextClick() {
    if (HasPicture()) {
        if (HasTextLayer()) return EndTextMode();
        if (CanStampText(ImageEnView1->State().PictureSize())) {
            TextAngle = 0;
            TextStr = StampStartText;
            ImageEnView1->SetMouseMode(PictureView::MouseMode::Layers);
            BuildTextLayer();
        }
    }
    // The toggle has changed by itself; it shows whether the tool runs.
    BtnText->setChecked(HasTextLayer());
}

void TFrmView::BuildTextLayer() {
    PictureViewState& state = ImageEnView1->State();
    QPoint position;
    if (HasTextLayer()) {
        position = state.Layer(1).rect.topLeft();
        state.RemoveLayer(1);
    }
    const QSize size = state.PictureSize();
    const QImage layer = TextLayerPicture(size, TextFont, TextColor, TextAngle, TextStr);
    state.AddLayer(layer, TextLayerRect(position, size));
    if (layer.isNull()) {
        EndTextMode();
        ShowMsg(QStringLiteral("内存不足，无法添加文字"));
        return;
    }
    if (auto* mover = dynamic_cast<ToolLayerMove*>(ImageEnView1->Tool())) mover->Activate(1);
    ImageEnView1->PictureChanged();
}

bool TFrmView::PasteIntoTextLayer(const QImage& pasted, const QImage& mask) {
    if (!HasTextLayer()) return false;
    PictureViewState& state = ImageEnView1->State();
    const ViewLayer layer = state.Layer(1);
    // The layer's own pixels on white paper, so that its transparent part stays transparent.
    QImage paper(layer.image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, layer.image);
    const QImage laid = PasteInto(paper, pasted, mask, SelectionBounds(mask));
    if (laid.isNull()) {
        ShowMsg(QStringLiteral("内存不足，图片未改变"));
        return true;
    }
    state.RemoveLayer(1);
    state.AddLayer(laid, layer.rect);
    ImageEnView1->PictureChanged();
    return true;
}

std::optional<QString> TFrmView::InputText(const QString& prompt, const QString& value) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("提示"));
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.resize(360, dialog.sizeHint().height()); // room for a line of text
    if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

void TFrmView::N1Click() {
    if (!HasTextLayer()) return;
    const std::optional<QString> text = InputText(QStringLiteral("输入文字"), TextStr);
    // The tool may have ended under the dialog (another picture shown).
    if (text && HasTextLayer()) {
        TextStr = *text;
        BuildTextLayer();
    }
}

void TFrmView::N2Click() {
    if (!HasTextLayer()) return;
    // Made at the first use and kept, so it opens where and as it was left.
    if (!FontDialog1) FontDialog1 = new TextFontDialog(this);
    FontDialog1->SetChoice(TextFont, TextColor);
    if (ExecDialog(*FontDialog1) != QDialog::Accepted || !HasTextLayer()) return;
    TextFont = FontDialog1->SelectedFont();
    TextColor = FontDialog1->SelectedColor();
    BuildTextLayer();
}

void TFrmView::N3Click() {
    if (!HasTextLayer()) return;
    const std::optional<QString> text = InputText(QStringLiteral("输入文字角度"), QString::number(TextAngle));
    if (!text || !HasTextLayer()) return;
    bool whole = false;
    const int angle = text->trimmed().toInt(&whole);
    if (whole) TextAngle = angle;
    BuildTextLayer();
}
