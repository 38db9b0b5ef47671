#pragma once
// The frame the colour and effect dialogs share: pages of settings, the picture as handed over and
// the result side by side, the "锁定预览" (lock preview) box, OK and cancel. Each page turns its
// settings into one core operation; the dialog previews it on a small copy and, on OK, runs it
// on the whole picture.

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QTabWidget;

// A page's operation with the page's current settings: picture and selection mask in, result out.
using PageOperation = std::function<QImage(const QImage& picture, const QImage& mask)>;
// The size of a page's result from the picture's size, for pages that change it.
using PageResultSize = std::function<QSize(QSize picture)>;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `mask` as the operations take it (null: the whole picture). `lockPreview`: the box's state.
    PreviewDialog(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent = nullptr);

    // The whole picture through the current page's operation; valid after OK.
    QImage Result() const { return result_; }
    bool LockPreview() const;
    // Runs the current page on the whole picture; stays open when that found no memory or its
    // result would be too large to read back.
    void accept() override;

protected:
    // A page: its title, its controls, and how its settings become an operation. Call
    // SettingsChanged() whenever a control changes.
    void AddPage(const QString& title, QWidget* controls, PageOperation operation, PageResultSize resultSize = {});
    void SettingsChanged();
    // A page's widget with a form for its controls.
    static QWidget* NewPage(QFormLayout*& form);
    // Controls whose every change reaches SettingsChanged().
    QSpinBox* Watched(QSpinBox* box);
    QComboBox* Watched(QComboBox* box);

private:
    void RefreshPreview();

    QImage picture_, mask_;
    QImage small_, smallMask_; // what the preview works on
    QImage result_;
    std::vector<PageOperation> operations_;
    std::vector<PageResultSize> resultSizes_;
    QTabWidget* pages_;
    QLabel* before_;
    QLabel* after_;
    QCheckBox* lock_;
};
