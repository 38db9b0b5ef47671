#include "viewer/UnitFrmNav.h"

#include "pictureview/PictureView.h"

#include <QVBoxLayout>

TFrmNav::TFrmNav(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("导航"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Navigator = new PictureView(this);
    // Around the picture: the shadow that reads as "outside the picture".
    Navigator->SetBackground(QColor(0x80, 0x80, 0x80));
    layout->addWidget(Navigator);
    resize(252, 169);
}

void TFrmNav::AttachTo(PictureView* viewer) {
    viewer->AttachNavigator(Navigator);
}
