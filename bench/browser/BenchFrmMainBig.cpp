// The main window on a large library (its folder in MORVANE_BIG_LIBRARY, made by make-big-library):
// from the library's open to the first screen of thumbnails painted; a category becoming current;
// the list complete in every sort, texts shown; the longest the event loop stalls meanwhile; the
// memory after the fill and after a scroll to the last row and back. Runs offscreen at 1600 x 1000.

#include "bench/ResidentMemory.h"
#include "browser/PictureListModel.h"
#include "browser/PictureListView.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmMain.h"
#include "shell/ClosingSnapshot.h"
#include "shell/LibraryStart.h"
#include "shell/UnitGlobal.h"
#include "store/CategoryTable.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

double msSince(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

// The longest the event loop went without turning while it runs.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = qMax(longest_, msSince(gap_));
            gap_.restart();
        });
        tick_.start(1);
        gap_.start();
    }
    double Longest() {
        longest_ = qMax(longest_, msSince(gap_));
        return longest_;
    }

private:
    QTimer tick_;
    QElapsedTimer gap_;
    double longest_ = 0;
};

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // No event loop runs here, so objects released with deleteLater would otherwise stay.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The rows the icon view shows have their thumbnails (or none to show), and are painted.
bool screenShown(TFrmMain& form) {
    if (form.Busy()) return false;
    QListView* view = form.List1->IconView();
    const PictureListModel& list = form.List();
    if (list.Count() == 0) return true;
    const QModelIndex top = view->indexAt(QPoint(2, 2));
    if (!top.isValid()) return false;
    const QRect area = view->viewport()->rect();
    for (int i = top.row(); i < list.Count(); ++i) {
        const QModelIndex item = list.index(i, PictureListModel::ColHide);
        if (!view->visualRect(item).intersects(area)) break;
        if (!list.HasThumbnail(list.IdAt(i))) return false;
    }
    view->viewport()->repaint();
    return true;
}

struct Window {
    QString dir;
    TFrmMain* form = nullptr;

    bool open() {
        dir = qEnvironmentVariable("MORVANE_BIG_LIBRARY");
        if (dir.isEmpty() || !QFile::exists(LibraryFile(dir))) return false;
        Global = new TGlobal(dir + QStringLiteral("/prefs-window.ini"));
        // A start after a clean close: the window is not closed here, so it would check every page.
        Global->Reg->WriteString(ClosedCleanlyPreference, QStringLiteral("1"));
        DM = new TDM;
        if (OpenLibraryAtStart(dir) != LibraryStart::Ready) return false;
        form = new TFrmMain;
        form->resize(1600, 1000);
        form->show();
        return true;
    }
    ~Window() {
        delete form;
        delete DM;
        DM = nullptr;
        delete Global;
        Global = nullptr;
    }
};

#define OPEN_WINDOW(state, window)                                                                           \
    Window window;                                                                                           \
    if (!window.open()) {                                                                                    \
        state.SkipWithError("set MORVANE_BIG_LIBRARY to a folder made by make-big-library");                 \
        return;                                                                                              \
    }

void BM_StartToFirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        OPEN_WINDOW(state, window)
        StallMeter stalls;
        if (!waitUntil([&] { return screenShown(*window.form); })) state.SkipWithError("no first screen");
        state.counters["first_screen_ms"] = msSince(clock);
        state.counters["rows"] = window.form->List().Count();
        state.counters["longest_stall_ms"] = stalls.Longest();
        state.counters["rss_mb"] = ResidentMb();
    }
}
BENCHMARK(BM_StartToFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// From the largest category to the next largest and back; the figure is the second switch.
void BM_CategoryBecomesCurrent(benchmark::State& state) {
    OPEN_WINDOW(state, window)
    TFrmMain& form = *window.form;
    waitUntil([&] { return screenShown(form); });
    DbQuery largest(DM->Conn, QStringLiteral("SELECT TID FROM Pic GROUP BY TID ORDER BY COUNT(*) DESC LIMIT 2"));
    QList<int> categories;
    while (largest.next())
        categories << int(largest.integer(0));
    // A library of one category switches to an empty one and back.
    if (categories.size() < 2) {
        const QString name = QStringLiteral("bench empty");
        for (const Category& category : ListCategories(DM->Conn))
            if (category.sType == name) categories << category.ID;
        if (categories.size() < 2) categories << AddCategory(DM->Conn, 1, name);
        form.OpenLibrary();
        waitUntil([&] { return screenShown(form); });
    }
    for (auto _ : state) {
        form.Tree1->setCurrentItem(form.Tree1->ItemOf(categories[1]));
        waitUntil([&] { return screenShown(form); });
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        form.Tree1->setCurrentItem(form.Tree1->ItemOf(categories[0]));
        if (!waitUntil([&] { return screenShown(form); })) state.SkipWithError("no first screen");
        state.counters["first_screen_ms"] = msSince(clock);
        state.counters["rows"] = form.List().Count();
        state.counters["longest_stall_ms"] = stalls.Longest();
    }
}
BENCHMARK(BM_CategoryBecomesCurrent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A header click in the detail view until the sorted list shows its first screen of texts.
void BM_SortedListComplete(benchmark::State& state) {
    OPEN_WINDOW(state, window)
    TFrmMain& form = *window.form;
    waitUntil([&] { return screenShown(form); });
    form.List1->SetReportView(true);
    state.counters["rss_report_mb"] = ResidentMb();
    double longestStall = 0, slowest = 0;
    for (auto _ : state) {
        for (int column = PictureListModel::ColID; column < PictureListModel::ColumnCount; ++column) {
            StallMeter stalls;
            QElapsedTimer clock;
            clock.start();
            form.List1ColumnClick(column);
            waitUntil([&] { return !form.Busy(); });
            QTreeView* report = form.List1->ReportView();
            report->viewport()->repaint();
            const double ms = msSince(clock);
            state.counters[("ms_" + PictureListModel::ColumnCaption(column)).toStdString()] = ms;
            slowest = qMax(slowest, ms);
            state.counters[("rss_" + PictureListModel::ColumnCaption(column)).toStdString()] = ResidentMb();
            longestStall = qMax(longestStall, stalls.Longest());
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["rss_mb"] = ResidentMb();
}
BENCHMARK(BM_SortedListComplete)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The memory after the fill, and after the icon view went to the last row and back to the first.
void BM_ScrollToTheEndAndBack(benchmark::State& state) {
    OPEN_WINDOW(state, window)
    TFrmMain& form = *window.form;
    waitUntil([&] { return screenShown(form); });
    state.counters["rss_after_fill_mb"] = ResidentMb();
    QScrollBar* bar = form.List1->IconView()->verticalScrollBar();
    for (auto _ : state) {
        for (int value : {bar->maximum() / 2, bar->maximum(), 0}) {
            bar->setValue(value);
            waitUntil([&] { return screenShown(form); });
        }
    }
    state.counters["rss_after_scroll_mb"] = ResidentMb();
}
BENCHMARK(BM_ScrollToTheEndAndBack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
