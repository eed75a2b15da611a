/*
 * Shows a finished synchronisation preview and lets the user accept or reject it. The constructor
 * copies the preview first, then builds the summary and the details from that copy, so both texts
 * describe the same data. The helpers above the class each turn one part of the preview into a
 * list of lines, and `_build_details` joins these into one text. The preview's own `can_apply`
 * decides both the verdict shown and whether the apply button works.
 */
#include "app/roster/student_sync_preview_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace roster;

namespace {

// Each list shows at most this many of its changes; the summary has the full numbers.
constexpr qsizetype samples_per_list = 20;

// Gives one line such as "- Yeni: 125 | Ayşe Kaya | 10/A", the same shape for new, updated and
// archived students.
QString sample_line(const QString& kind, const QString& okul_no, const QString& ad, const QString& soyad,
                    const QString& sinif) {
    return QStringLiteral("- ") + kind + QStringLiteral(": ") + okul_no + QStringLiteral(" | ") + ad + u' ' +
           soyad + QStringLiteral(" | ") + sinif;
}

// Files were read but the class filter left none of their rows: that, not an unreadable file,
// is why no file has a summary.
const StudentSyncIssue* no_students_of_the_class(const StudentSyncPreview& preview) {
    for (const StudentSyncIssue& issue : preview.hard_errors)
        if (issue.code == sync_issue::NO_STUDENTS_IN_CLASS)
            return &issue;
    return nullptr;
}

QStringList file_lines(const StudentSyncPreview& preview) {
    // Without any summary a single line gives the reason: the class filter's own message when that
    // error is present, otherwise that no file could be read.
    if (preview.file_summaries.isEmpty()) {
        const StudentSyncIssue* filtered_out = no_students_of_the_class(preview);
        return {QStringLiteral("- ") +
                (filtered_out ? filtered_out->message : QStringLiteral("Okunabilen dosya bulunamadı."))};
    }
    QStringList lines;
    for (const StudentSyncFileSummary& file : preview.file_summaries) {
        // A file with two units reads "- a.pdf: 31 öğrenci; X, Y"; one without units gets a fixed
        // text in their place.
        const QString units = file.units.join(QStringLiteral(", "));
        lines << QStringLiteral("- ") + file.source_file + QStringLiteral(": ") +
                     QString::number(file.student_count) + QStringLiteral(" öğrenci; ") +
                     (units.isEmpty() ? QStringLiteral("Birim bulunamadı") : units);
    }
    return lines;
}

// Taken by value, since it is sorted here and the preview must keep its own order. Pairs sort by
// unit name first, by plain character code, so a name starting with "Ç" comes after one starting
// with "Z".
QStringList unit_lines(QList<std::pair<QString, qint64>> unit_counts) {
    std::sort(unit_counts.begin(), unit_counts.end());
    QStringList lines;
    for (const auto& [unit, count] : unit_counts)
        lines << QStringLiteral("- ") + unit + QStringLiteral(": ") + QString::number(count);
    return lines;
}

QStringList issue_lines(const QString& heading, const QList<StudentSyncIssue>& issues) {
    // No issues means no heading either, so the section vanishes from the details altogether.
    if (issues.isEmpty())
        return {};
    // The leading line feed becomes a blank line above the heading once the lines are joined.
    QStringList lines{u'\n' + heading};
    for (const StudentSyncIssue& issue : issues)
        lines << QStringLiteral("- ") + issue.message;
    return lines;
}

// The heading appears even when there are no changes to list. Each of the three lists is capped
// separately, so at most 60 lines follow it.
QStringList sample_lines(const StudentSyncPreview& preview) {
    QStringList lines{QStringLiteral("\nÖRNEK DEĞİŞİKLİKLER")};
    // `first` needs a length within the list, hence the smaller of the two: 7 new students give 7
    // lines, 500 give 20.
    for (const StudentSyncRow& row :
         preview.to_create.first(std::min(samples_per_list, preview.to_create.size())))
        lines << sample_line(QStringLiteral("Yeni"), row.okul_no, row.ad, row.soyad, row.sinif);
    for (const StudentSyncUpdate& update :
         preview.to_update.first(std::min(samples_per_list, preview.to_update.size())))
        lines << sample_line(QStringLiteral("Güncelle"), update.row.okul_no, update.row.ad, update.row.soyad,
                             update.row.sinif);
    // These are register records the preview would archive, not rows from the files.
    for (const StudentSnapshot& student :
         preview.to_archive.first(std::min(samples_per_list, preview.to_archive.size())))
        lines << sample_line(QStringLiteral("Arşiv"), student.okul_no, student.ad, student.soyad,
                             student.sinif);
    return lines;
}

} // namespace

StudentSyncPreviewDialog::StudentSyncPreviewDialog(const StudentSyncPreview& sync_preview, QWidget* parent)
    : QDialog(parent), preview(sync_preview) {
    setWindowTitle(QStringLiteral("Öğrenci Senkronizasyonu Önizlemesi"));
    resize(760, 620);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Öğrenci senkronizasyonunu uygulamadan önce kontrol edin."));
    title->setAccessibleName(QStringLiteral("Öğrenci senkronizasyonu önizlemesi"));
    title->setWordWrap(true);
    layout->addWidget(title);

    const QString summary_text = _build_summary();
    summary = new QLabel(summary_text);
    summary->setTextFormat(Qt::PlainText);
    // The whole summary is the accessible name, so a screen reader speaks the figures when the
    // label gets the focus.
    summary->setAccessibleName(summary_text);
    summary->setAccessibleDescription(QStringLiteral("Senkronizasyonun sayısal özeti"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Set after the interaction flags, because setting those changes a label's focus policy too;
    // in the other order the summary could drop out of the Tab order.
    summary->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(summary);

    auto* details = new QPlainTextEdit;
    details->setPlainText(_build_details());
    // Read-only rather than disabled, so the text can still be focused, scrolled and copied from
    // the keyboard.
    details->setReadOnly(true);
    details->setAccessibleName(QStringLiteral("Senkronizasyon ayrıntıları"));
    details->setAccessibleDescription(
        QStringLiteral("Dosya, birim, hata, uyarı ve örnek değişiklik listesi"));
    // The stretch factor gives the details all the spare height when the dialog grows.
    layout->addWidget(details, 1);

    auto* buttons = new QDialogButtonBox;
    apply_button = new QPushButton(QStringLiteral("Önizlemeyi Uygula"));
    apply_button->setAccessibleDescription(
        QStringLiteral("Önizlemedeki güvenli öğrenci değişikliklerini uygular"));
    // Disabling the button blocks acceptance for a preview that cannot be applied; `accept` itself
    // does not check `can_apply`.
    apply_button->setEnabled(preview.can_apply);
    buttons->addButton(apply_button, QDialogButtonBox::AcceptRole);
    auto* cancel_button = new QPushButton(QStringLiteral("İptal"));
    cancel_button->setAccessibleDescription(QStringLiteral("Hiçbir değişiklik yapmadan pencereyi kapatır"));
    buttons->addButton(cancel_button, QDialogButtonBox::RejectRole);
    // The box only reports which role was pressed; these two connections are what close the dialog
    // with a result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Makes the dialog open with the focus on the verdict and the figures, ahead of the details
    // and the buttons.
    summary->setFocus();
}

// The figures are totals from `counts()`, not limited by the sample cap. The same text serves as
// the visible label and as its accessible name, so a change here alters what is read aloud.
QString StudentSyncPreviewDialog::_build_summary() const {
    const StudentSyncCounts counts = preview.counts();
    return QStringLiteral("Durum: ") +
           (preview.can_apply ? QStringLiteral("Uygulanabilir") : QStringLiteral("Uygulanamaz")) +
           QStringLiteral(". Toplam öğrenci: ") + QString::number(counts.total_students) +
           QStringLiteral(". Yeni kayıt: ") + QString::number(counts.to_create) +
           QStringLiteral(". Güncellenecek: ") + QString::number(counts.to_update) +
           QStringLiteral(". Arşiv adayı: ") + QString::number(counts.to_archive) +
           QStringLiteral(". Korunan öğrenci: ") + QString::number(counts.archive_skipped) +
           QStringLiteral(". Kritik hata: ") + QString::number(counts.hard_errors) + u'.';
}

// File summaries and units keep their headings even when empty, while the error and warning
// sections disappear. Errors stand before warnings, and the samples come last because they can be
// the longest part.
QString StudentSyncPreviewDialog::_build_details() const {
    QStringList lines{QStringLiteral("DOSYA ÖZETLERİ")};
    lines << file_lines(preview);
    // With no units the heading stands alone, as `unit_lines` adds no line of its own for that
    // case.
    lines << QStringLiteral("\nBİRİM DAĞILIMI") << unit_lines(preview.unit_counts);
    lines << issue_lines(QStringLiteral("KRİTİK HATALAR"), preview.hard_errors);
    lines << issue_lines(QStringLiteral("UYARILAR"), preview.warnings);
    lines << sample_lines(preview);
    return lines.join(u'\n');
}
