#pragma once
// The text tool's font dialog: the toolkit's font chooser with the colour list that font dialogs
// of other desktops carry beside it, since the stamped text takes its colour from the font.

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

class TextFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextFontDialog(QWidget* parent = nullptr);

    // A font given in pixels is shown in points, as the chooser counts; the colour is one of the list.
    void SetChoice(const QFont& font, const QColor& colour);
    QFont SelectedFont() const;
    QColor SelectedColor() const;

    QFontDialog* Fonts = nullptr;
    QComboBox* Colors = nullptr;
};
