#pragma once
// The frame the colour and effect dialogs share: pages of settings, the picture as handed over and
// the result side by side, the "锁定预览" (lock preview) box, OK and cancel. Each page turns its
// settings into one core operation. What the dialog previews on a small copy and, on OK, runs on
// the whole picture is every page whose settings the user changed, in page order, together with
// the page shown: a change made on one page is not dropped by a look at another.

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

    // The whole picture through the pages' operations; valid after OK.
    QImage Result() const { return result_; }
    bool LockPreview() const;
    // Runs the pages that apply on the whole picture; stays open when that found no memory or its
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
    struct Page {
        PageOperation operation;
        std::function<bool()> changed; // its settings differ from those it started with
        PageResultSize resultSize;     // empty: the operation keeps the picture's size
    };
    // Whether the page applies: the one shown, or one whose settings were changed.
    bool applies(size_t page) const;
    void RefreshPreview();
    // `picture` through the shown page and every changed one; null when memory ran out.
    QImage Applied(const QImage& picture, const QImage& mask) const;

    QImage picture_, mask_;
    QImage small_, smallMask_; // what the preview works on
    QImage result_;
    std::vector<Page> operations_;
    QTabWidget* pages_;
    QLabel* before_;
    QLabel* after_;
    QCheckBox* lock_;
};
