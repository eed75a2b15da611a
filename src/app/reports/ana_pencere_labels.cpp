// The label sheets: for the copies ticked in the book list, for the copies registered on chosen
// days, and for the whole catalogue. The sheet is drawn on a worker while a progress dialog shows
// how far it got; then it is opened and the librarian told where it is.
#include "app/reports/label_day_dialog.h"
#include "app/reports/label_sheet_worker.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "documents/catalogue_labels.h"
#include "platform/desktop_shell.h"

#include <QProgressDialog>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What a finished sheet tells the librarian: its path, and whether the viewer took it.
using SheetDone = std::function<void(const QString& path, bool opened)>;
using SheetFailed = std::function<void(const QString& error)>;

// Hands the written sheet to the default PDF viewer and tells `done` whether it took it, once
// the viewer has answered; a failure is logged.
void open_sheet(AnaPencere& window, const QString& path, const SheetDone& done) {
    platform::desktop_shell().open_url(QUrl::fromLocalFile(path), &window, [path, done](bool opened) {
        if (!opened)
            core::log_ignored_error(core::AppError(QStringLiteral("Etiket dosyası açılamadı: ") + path));
        done(path, opened);
    });
}

// The whole catalogue's labels are read this many at a time, each step a short read.
constexpr int labels_per_step = 2000;

// Draws the sheet of `first_step` and whatever `more` answers after it (nothing when it is
// empty) on a worker, behind a progress dialog counting towards `expected` labels. `more` runs
// on the window's thread as the worker asks for each next step; an error in it fails the sheet.
void print_label_sheet(AnaPencere& window, QList<LabelRecord> first_step, qsizetype expected,
                       const LabelSteps& more, const SheetDone& done, const SheetFailed& failed) {
    auto* progress = new QProgressDialog(QStringLiteral("Etiketler hazırlanıyor..."), QString(), 0,
                                         int(expected), &window);
    progress->setWindowTitle(QStringLiteral("Etiket Basımı"));
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    progress->setValue(0);

    auto* worker = new LabelSheetWorker(std::move(first_step), &window);
    QObject::connect(worker, &LabelSheetWorker::needs_step, worker, [worker, more] {
        try {
            worker->feed(more ? more() : QList<LabelRecord>());
        } catch (const std::exception& e) {
            worker->fail(core::error_text(e));
        }
    });
    // Copies added since the count was taken are drawn too: the bar grows to hold them.
    QObject::connect(worker, &LabelSheetWorker::progressed, progress, [progress](int drawn) {
        progress->setMaximum(std::max(progress->maximum(), drawn));
        progress->setValue(drawn);
    });
    QObject::connect(worker, &LabelSheetWorker::written, &window,
                     [&window, done](const QString& path) { open_sheet(window, path, done); });
    QObject::connect(worker, &LabelSheetWorker::failed, &window, failed);
    QObject::connect(worker, &QThread::finished, progress, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// The feedback of the ticked-rows and the day labels: a notice and a box with the count, the
// box naming the file when the viewer did not take it.
void announce_labels(AnaPencere& window, qsizetype count, const QString& path, bool opened) {
    const QString number = QString::number(count);
    window.bildirim_goster(number + QStringLiteral(" adet etiket oluşturuldu."), notice_kind::BASARI);
    QString text = number + QStringLiteral(" kitap için etiket PDF'i oluşturuldu.");
    if (!opened)
        text += QStringLiteral("\nDosya açılamadı: ") + path;
    prompter().information(&window, QStringLiteral("Başarılı"), text);
}

// How many copies the day dialog listed for the chosen days: what the progress counts towards.
// The dialog gives the chosen days in its order, the days' own, so one walk over both finds them.
qsizetype copies_of_days(const sql::Rows& days, const QList<QVariant>& chosen) {
    qsizetype copies = 0;
    qsizetype next = 0;
    for (const sql::Row& day : days) {
        if (next == chosen.size())
            break;
        if (day[0] == chosen[next]) {
            copies += day[1].toLongLong();
            ++next;
        }
    }
    return copies;
}

// The day labels' one failure box; the cause goes to the program's log.
QString day_labels_failure() {
    return QStringLiteral("Tarih bazlı etiket işlemi sırasında hata oluştu.");
}

} // namespace

void AnaPencere::islem_etiket_secilenler_pdf() {
    QList<LabelRecord> labels;
    for (int row = 0; row < kitap_listesi_tablo->rowCount(); ++row) {
        const QTableWidgetItem* tick = kitap_listesi_tablo->item(row, 0);
        const QTableWidgetItem* id = kitap_listesi_tablo->item(row, 1);
        const QTableWidgetItem* title = kitap_listesi_tablo->item(row, 3);
        if (tick && tick->checkState() == Qt::Checked && id && title)
            labels << LabelRecord{id->text(), title->text()};
    }
    if (labels.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Lütfen listeden en az bir kitap işaretleyin."));
        return;
    }
    const qsizetype count = labels.size();
    print_label_sheet(
        *this, labels, count, {},
        [this, count](const QString& path, bool opened) { announce_labels(*this, count, path, opened); },
        [this](const QString& error) {
            prompter().critical(this, QStringLiteral("Hata"), QStringLiteral("PDF oluşturulamadı: ") + error);
        });
}

void AnaPencere::islem_tarih_bazli_etiket_dialog() {
    // A whole catalogue's days are a scan of every copy: read on a worker, so the window answers
    // meanwhile.
    const auto unreadable = [this](const std::exception& e) {
        _handle_exception(QStringLiteral("Hata"), day_labels_failure(), e);
    };
    _read_worker(dialog_reads)
        .ask(
            [this](sql::Connection& conn) -> ReadWorker::Delivery {
                return [this, days = report_reads::label_days(conn)] {
                    _print_labels_of_chosen_days(days);
                };
            },
            ReadWorker::as_exception(unreadable));
}

void AnaPencere::_print_labels_of_chosen_days(const sql::Rows& days) {
    const QString failure = day_labels_failure();
    try {
        if (days.isEmpty()) {
            prompter().warning(this, QStringLiteral("Bilgi"),
                               QStringLiteral("Veritabanında kayıtlı kitap/tarih bilgisi bulunamadı."));
            return;
        }
        LabelDayDialog dialog(days, this);
        if (prompter().exec(dialog) != QDialog::Accepted)
            return;
        const QList<QVariant> chosen = dialog.secili_tarihler();
        if (chosen.isEmpty()) {
            prompter().warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen en az bir gün seçin."));
            return;
        }
        // The chosen days' copies are read a step at a time as the sheet is drawn, so neither the
        // read nor the labels of a whole catalogue registered on those days stop the window.
        const auto given = std::make_shared<qsizetype>(0);
        const LabelSteps steps = catalogue_labels::of_days_in_steps(db, chosen, given, labels_per_step);
        QList<LabelRecord> first_step = steps();
        if (first_step.isEmpty()) {
            // The copies of the chosen days went meanwhile: an empty sheet would help no one.
            prompter().warning(this, QStringLiteral("Uyarı"),
                               QStringLiteral("Seçilen günlerde kayıtlı kitap bulunamadı."));
            return;
        }
        print_label_sheet(
            *this, std::move(first_step), copies_of_days(days, chosen), steps,
            [this, given](const QString& path, bool opened) { announce_labels(*this, *given, path, opened); },
            [this, failure](const QString& error) {
                _handle_exception(QStringLiteral("Hata"), failure, core::AppError(error));
            });
    } catch (const std::exception& e) {
        // The box keeps to the fixed text; the error itself goes to the program's log.
        _handle_exception(QStringLiteral("Hata"), failure, e);
    }
}

void AnaPencere::islem_barkod_etiket_pdf() {
    const auto show_failure = [this](const QString& error) {
        prompter().warning(this, QStringLiteral("Hata"),
                           QStringLiteral("PDF oluşturulurken hata:\n") + error);
    };
    try {
        // The catalogue is read as the sheet is drawn, a step at a time, so neither its rows
        // nor its labels are ever held whole. The first step, read here, tells whether there is
        // anything to print.
        LabelSteps steps = catalogue_labels::in_steps(db, labels_per_step);
        QList<LabelRecord> first_step = steps();
        if (first_step.isEmpty()) {
            prompter().information(this, QStringLiteral("Bilgi"),
                                   QStringLiteral("Etiket basılacak kitap bulunamadı."));
            return;
        }
        const qsizetype expected =
            first_step.size() < labels_per_step ? first_step.size() : db.get_total_books();
        print_label_sheet(
            *this, std::move(first_step), expected, steps,
            [this](const QString& path, bool opened) {
                prompter().information(
                    this, QStringLiteral("Başarılı"),
                    opened ? QStringLiteral("Etiketler PDF olarak oluşturuldu ve açıldı.")
                           : QStringLiteral("Etiketler PDF olarak oluşturuldu; dosya açılamadı:\n") + path);
            },
            show_failure);
    } catch (const std::exception& e) {
        show_failure(core::error_text(e));
    }
}
