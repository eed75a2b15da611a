// Drawing the statistics page's four charts from rows read on a worker, and opening their
// accessible summary.
#include "app/charts/chart_summary_dialog.h"
#include "app/log/exception_hook.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "core/app_error.h"
#include "db/database_manager.h"
#include "db/report_reads.h"
#include "services/chart_data.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QTimer>
#include <QValueAxis>

#include <numeric>

using services::charts::Series;
using services::charts::Wedges;

namespace {

constexpr int shown_titles = 10;
// Tick labels turned 45 degrees, rising to the right.
constexpr int turned_labels = -45;
constexpr qsizetype most_month_ticks = 8;
// The first wedge starts 140 degrees counter-clockwise from three o'clock, and the wedges go
// on counter-clockwise. Qt Charts counts clockwise from twelve o'clock, where that start is
// -50 degrees, and lays its wedges clockwise: added last first from -50 degrees, they end with
// the first wedge closing the full turn at -50 degrees, which draws the same pie.
constexpr qreal pie_start_angle = -50;

// A fresh chart on the canvas: nothing of the last drawing carries over.
QChart* fresh_chart(QChartView* canvas) {
    QChart* old = canvas->chart();
    auto* chart = new QChart;
    chart->legend()->hide();
    // Qt's wide default margins leave a chart of half a 768-pixel screen too little height for
    // ten labelled bars.
    chart->setMargins(QMargins(6, 4, 6, 4));
    canvas->setChart(chart);
    delete old;
    return chart;
}

QValueAxis* count_axis(const QString& title, qreal largest) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(0, largest > 0 ? largest * 1.1 : 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// Turned labels get a smaller font, so a class name such as "11-A" fits its bar's width; so do
// the titles beside horizontal bars, which the axis would otherwise cut to "..." as soon as a
// bar is lower than a line of the usual font.
QBarCategoryAxis* category_axis(const QStringList& labels, int angle = 0, bool small = false) {
    auto* axis = new QBarCategoryAxis;
    axis->append(labels);
    axis->setLabelsAngle(angle);
    if (angle != 0 || small) {
        QFont font = axis->labelsFont();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        axis->setLabelsFont(font);
    }
    return axis;
}

qreal largest(const Series& series) {
    return series.values.isEmpty() ? 0 : *std::max_element(series.values.cbegin(), series.values.cend());
}

QBarSet* bar_set(const Series& series, const QString& colour) {
    auto* set = new QBarSet(QString());
    for (double value : series.values)
        *set << value;
    set->setColor(QColor(colour));
    return set;
}

void attach_axes(QChart* chart, QAbstractSeries* series, QAbstractAxis* horizontal, QAbstractAxis* vertical) {
    chart->addAxis(horizontal, Qt::AlignBottom);
    chart->addAxis(vertical, Qt::AlignLeft);
    series->attachAxis(horizontal);
    series->attachAxis(vertical);
}

void draw_classes(QChart* chart, const Series& series) {
    if (series.labels.isEmpty())
        return;
    chart->setTitle(QStringLiteral("En Çok Kitap Okuyan İlk 10 Sınıf"));
    auto* bars = new QBarSeries;
    bars->append(bar_set(series, QStringLiteral("#3498db")));
    chart->addSeries(bars);
    attach_axes(chart, bars, category_axis(series.labels, turned_labels),
                count_axis(QStringLiteral("Kitap Sayısı"), largest(series)));
}

// Months on a time axis: the ticks are spread over the years, so the labels stay readable
// whether the history holds three months or ten years.
void draw_trend(QChart* chart, const Series& series) {
    if (series.labels.isEmpty())
        return;
    chart->setTitle(QStringLiteral("Aylara Göre Kitap Okuma Trendi"));
    auto* line = new QLineSeries;
    auto* markers = new QScatterSeries;
    for (qsizetype i = 0; i < series.values.size(); ++i) {
        const QDate month = QDate::fromString(series.labels[i] + QStringLiteral("-01"), Qt::ISODate);
        if (!month.isValid())
            continue;
        const qreal at = qreal(month.startOfDay().toMSecsSinceEpoch());
        line->append(at, series.values[i]);
        markers->append(at, series.values[i]);
    }
    const QColor colour(QStringLiteral("#e74c3c"));
    line->setColor(colour);
    markers->setColor(colour);
    markers->setMarkerSize(8);
    chart->addSeries(line);
    chart->addSeries(markers);
    auto* months = new QDateTimeAxis;
    months->setFormat(QStringLiteral("yyyy-MM"));
    months->setLabelsAngle(turned_labels);
    months->setTickCount(int(std::clamp<qsizetype>(line->count(), 2, most_month_ticks)));
    if (line->count() > 0) {
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(qint64(line->at(0).x()));
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(line->at(line->count() - 1).x()));
        // A single month still gets a range around its one marker.
        months->setRange(first.addDays(-15), std::max(last, first).addDays(15));
    }
    QValueAxis* counts = count_axis(QStringLiteral("Okunan Kitap"), largest(series));
    QColor grid(Qt::gray);
    grid.setAlphaF(0.6f);
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{months, counts}) {
        axis->setGridLineVisible(true);
        axis->setGridLinePen(QPen(grid, 1, Qt::DashLine));
    }
    attach_axes(chart, line, months, counts);
    markers->attachAxis(months);
    markers->attachAxis(counts);
}

void draw_categories(QChart* chart, const Wedges& wedges) {
    if (wedges.labels.isEmpty())
        return;
    chart->setTitle(QStringLiteral("Kitap Türü Dağılımı"));
    const double total = std::accumulate(wedges.values.cbegin(), wedges.values.cend(), 0.0);
    auto* pie = new QPieSeries;
    for (qsizetype i = wedges.labels.size() - 1; i >= 0; --i) {
        QPieSlice* slice =
            pie->append(wedges.labels[i] + u' ' + services::charts::wedge_share(wedges.values[i], total),
                        wedges.values[i]);
        slice->setColor(QColor(wedges.colours[i]));
        slice->setLabelVisible(true);
    }
    pie->setPieStartAngle(pie_start_angle);
    pie->setPieEndAngle(pie_start_angle + 360);
    pie->setPieSize(0.6);
    chart->addSeries(pie);
}

// The labels are shortened titles: the bar under the mouse gives its whole title as the
// canvas's tool tip.
void draw_titles(QChartView* canvas, QChart* chart, const Series& series) {
    canvas->setToolTip(QString());
    if (series.labels.isEmpty())
        return;
    chart->setTitle(QStringLiteral("En Çok Okunan 10 Kitap"));
    auto* bars = new QHorizontalBarSeries;
    bars->append(bar_set(series, QStringLiteral("#9b59b6")));
    QObject::connect(bars, &QAbstractBarSeries::hovered, canvas,
                     [canvas, tips = series.tips](bool on, int index) {
                         canvas->setToolTip(on ? tips.value(index) : QString());
                     });
    chart->addSeries(bars);
    attach_axes(chart, bars, count_axis(QStringLiteral("Okunma Sayısı"), largest(series)),
                category_axis(series.labels, 0, true));
}

// The four charts' rows in drawing order, as far as they were read, and what ended the reading
// early.
struct ChartRows {
    QList<sql::Rows> rows;
    std::exception_ptr failure;
};

// Runs on the chart worker. The first failing read ends the reading (the month and category
// reads print their failure and answer no rows instead); the rows before it are kept.
ChartRows read_chart_rows(sql::Connection& conn) {
    ChartRows read;
    try {
        read.rows.append(report_reads::stats_by_class(conn));
        read.rows.append(report_reads::monthly_reading_trend(conn));
        read.rows.append(report_reads::category_distribution(conn));
        read.rows.append(report_reads::most_read_books(conn, shown_titles));
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

// Draws chart `chart` of the page (in the order read_chart_rows reads them) from its rows.
void draw_chart(ChartsPageHost& page, int chart, const sql::Rows& rows) {
    switch (chart) {
    case 0:
        draw_classes(fresh_chart(page.canvas_siniflar), services::charts::top_classes(rows));
        break;
    case 1:
        draw_trend(fresh_chart(page.canvas_trend), services::charts::monthly_trend(rows));
        break;
    case 2:
        draw_categories(fresh_chart(page.canvas_kategori), services::charts::category_wedges(rows));
        break;
    default:
        draw_titles(page.canvas_kitap, fresh_chart(page.canvas_kitap), services::charts::top_titles(rows));
    }
}

} // namespace

// The reading runs on a worker; the charts drawn before stay on screen until the new rows come.
// A failed read reaches the handling of uncaught errors, as a failure inside an event does, once
// the charts read before it are redrawn.
void AnaPencere::grafikleri_ciz() {
    grafik_durum_label->setText(QStringLiteral("Grafikler hazırlanıyor…"));
    _read_worker(chart_reads)
        .ask(
            [this](sql::Connection& conn) -> ReadWorker::Delivery {
                return [this, read = read_chart_rows(conn)] {
                    _draw_charts(read.rows, read.failure);
                };
            },
            [this](const std::exception_ptr& error) { _draw_charts({}, error); });
}

void AnaPencere::_draw_charts(const QList<sql::Rows>& rows, const std::exception_ptr& failure) {
    _draw_charts_from(++_chart_drawing, 0, rows, failure);
}

// One chart a turn of the event loop: each is painted before the next is made, so no turn makes
// and paints all four. A drawing of newer rows stops an older one where it is.
void AnaPencere::_draw_charts_from(quint64 drawing, int chart, const QList<sql::Rows>& rows,
                                   const std::exception_ptr& failure) {
    if (drawing != _chart_drawing)
        return;
    if (chart < rows.size()) {
        draw_chart(*this, chart, rows[chart]);
        QTimer::singleShot(0, this, [this, drawing, chart, rows, failure] {
            _draw_charts_from(drawing, chart + 1, rows, failure);
        });
        return;
    }
    if (!chart_reads->waiting())
        grafik_durum_label->clear();
    if (failure)
        uncaught_errors::_global_exception_hook(failure);
}

// The summary's snapshot is read on a worker of its own, so a summary asked while the charts are
// read waits for neither; the dialog opens once the rows have come.
void AnaPencere::islem_grafik_ozeti_goster() {
    const auto failed = [this](const std::exception& e) {
        prompter().warning(this, QStringLiteral("Hata"),
                           QStringLiteral("Veri özeti oluşturulurken hata:\n") + core::error_text(e));
    };
    _read_worker(summary_reads)
        .ask(
            [this, failed](sql::Connection& conn) -> ReadWorker::Delivery {
                return [this, failed, data = services::charts::SummaryData::read(conn)] {
                    try {
                        ChartSummaryDialog dialog(data, this);
                        prompter().exec(dialog);
                    } catch (const std::exception& e) {
                        failed(e);
                    }
                };
            },
            ReadWorker::as_exception(failed));
}
