/*
 * Works out which earned badges still lack a certificate, renders one section per such badge and
 * prepares the text that marks them as done. build_new_certificates fetches the rows and settles
 * the date, then hands both to compose, which works on its arguments alone. Nothing is recorded
 * until the caller passes printed_updates to mark_as_printed, so the badges of a document that is
 * dropped come up again in the next build.
 */
#include "documents/certificate_service.h"

#include "core/clock.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "documents/certificate_page.h"

#include <stdexcept>

namespace {

const QString badge_separator = QStringLiteral(", ");

} // namespace

QStringList CertificateService::badge_list(const QString& text) {
    QStringList entries;
    for (const QString& piece : text.split(u',')) {
        const QString entry = core::py_strip(piece);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

CertificateBuildResult CertificateService::build_new_certificates(const QString& school_name,
                                                                  std::optional<QDate> issue_date) {
    return compose(candidates(), school_name, issue_date.value_or(core::clock().today()));
}

sql::Rows CertificateService::candidates() {
    return db.get_sertifika_adaylari();
}

CertificateBuildResult CertificateService::compose(const sql::Rows& candidates, const QString& school_name,
                                                   const QDate& date) {
    const QString school = core::py_strip(school_name);
    if (school.isEmpty())
        throw std::invalid_argument(QStringLiteral("Sertifika için okul adı zorunludur.").toStdString());

    CertificateBuildResult result;
    QStringList sections;
    for (const sql::Row& candidate : candidates) {
        // With "A" stored and "A, B" earned, fresh becomes "B" and the text to store "A, B". The
        // old entries stay in front because new badges are appended only after the comparison is
        // done.
        QStringList certified = badge_list(candidate[u"basilan_sertifikalar"].toString());
        QStringList fresh;
        for (const QString& badge : badge_list(candidate[u"rozetler"].toString()))
            if (!certified.contains(badge))
                fresh.append(badge);
        if (fresh.isEmpty())
            continue;
        ++result.student_count;
        const QString student_name =
            candidate[u"ad"].toString() + QLatin1Char(' ') + candidate[u"soyad"].toString();
        const QString class_name = candidate[u"sinif"].toString();
        for (const QString& badge : fresh) {
            sections.append(certificate_page::section(school, student_name, class_name, badge, date));
            certified.append(badge);
        }
        result.printed_updates.append(
            {candidate[u"ogrenci_id"].toLongLong(), certified.join(badge_separator)});
    }
    // With no section the result is left at its defaults, and the empty html_content tells the
    // caller that there is nothing to save.
    if (sections.isEmpty())
        return {};
    result.html_content = certificate_page::document(sections.join(QLatin1Char('\n')));
    result.certificate_count = static_cast<int>(sections.size());
    return result;
}

void CertificateService::mark_as_printed(const QList<std::pair<qint64, QString>>& updates,
                                         const std::function<void()>& between) {
    for (const auto& [ogrenci_id, text] : updates) {
        // The text is the student's full list and not an addition to it, so writing the same
        // update twice leaves the same value.
        db.update_basilan_sertifikalar(ogrenci_id, text);
        if (between)
            between();
    }
}
