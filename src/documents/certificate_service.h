#pragma once

#include "db/sql.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class DatabaseManager;

// What one build of certificates gives: the document, its counts, and per student the badge list
// to store once the document is saved.
struct CertificateBuildResult {
    QString html_content; // empty when no certificate is due
    int student_count = 0;
    int certificate_count = 0;
    // (ogrenci_id, the new basilan_sertifikalar), one per student with new certificates
    QList<std::pair<qint64, QString>> printed_updates;
};

// Turns the badges students earned but never had certified into one printable document, one
// certificate per badge, and afterwards records them as certified. It only reads the database
// while building; the caller stores the document and then marks the badges.
class CertificateService {
public:
    explicit CertificateService(DatabaseManager& db) : db(db) {}

    // Throws std::invalid_argument when the school name is blank. The date defaults to today.
    CertificateBuildResult build_new_certificates(const QString& school_name,
                                                  std::optional<QDate> issue_date = std::nullopt);
    // The students who may have badges to certify, read through the program's connection.
    sql::Rows candidates();
    // The certificates of `candidates` (as candidates() reads them), built on any thread: it
    // reads neither the database nor the clock. Throws as build_new_certificates does.
    static CertificateBuildResult compose(const sql::Rows& candidates, const QString& school_name,
                                          const QDate& issue_date);
    // Stores each student's certified list, each on its own commit; `between` runs after each
    // one (the window handles its events there).
    void mark_as_printed(const QList<std::pair<qint64, QString>>& updates,
                         const std::function<void()>& between = {});

    // A badge column as a list: split at commas, each entry trimmed, empty ones dropped.
    static QStringList badge_list(const QString& text);

    DatabaseManager& db;
};
