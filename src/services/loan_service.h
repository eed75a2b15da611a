#pragma once

#include "services/service_result.h"

#include <QString>

#include <optional>

class DatabaseManager;

// The library's rules for lending, returning, renewing, reserving and losing copies. Each
// operation reads the settings and rows it needs afresh and answers a ServiceResult whose
// message the desk shows unchanged; refusals are answers, never errors.
class LoanService {
public:
    explicit LoanService(DatabaseManager& db_) : db(db_) {}

    // Lends the copy until the typed due date (day.month.year, moved past closed days; refused
    // when that falls after 31.12.9999, the last day a due date can be stored). With
    // ogrenci_id the student chosen among several sharing the school number. Errors of the
    // student and copy look-ups reach the caller.
    ServiceResult checkout(const QString& okul_no, const QString& kitap_id, const QString& tarih_str,
                           std::optional<qint64> ogrenci_id = std::nullopt);

    // Takes the copy back, charges a late return while fines are on, gives the reading-game
    // award and names the next reservation holder. Errors of the copy and loan look-ups reach
    // the caller.
    ServiceResult return_book(const QString& kitap_id);

    // Extends the student's open loan by one loan period from its current due date; refused
    // when the new due date would fall after 31.12.9999.
    ServiceResult renew_book(qint64 islem_id, qint64 ogrenci_id);

    // Puts the student in the waiting queue of the title.
    ServiceResult reserve_book(const QString& isbn, std::optional<qint64> ogrenci_id);

    // Marks the copy lost in two steps (first unconfirmed); a copy on loan has its loan closed
    // and the borrower charged ceza_tutari when above 0. Errors of the copy look-up reach the
    // caller.
    ServiceResult mark_lost(const QString& kitap_id, bool confirm, double ceza_tutari = 0.0);

    DatabaseManager& db;
};
