#pragma once

#include "services/service_result.h"

#include <QString>

#include <optional>

class DatabaseManager;

// The rules for student records: the student form, the active-student lists and searches,
// archiving, and two per-student reading reports. A student is the pair of school unit and
// school number, so one number may name several active students.
class StudentService {
public:
    explicit StudentService(DatabaseManager& db_) : db(db_) {}

    DatabaseManager& db;

    // The student of a typed number (or the one chosen among several) with his open loans.
    // A failing student look-up reaches the caller.
    ServiceResult load_student_for_form(const QString& okul_no,
                                        std::optional<qint64> ogrenci_id = std::nullopt);
    // Adds (no id) or updates a student; a new student's unit follows the grade of his class.
    ServiceResult save_student(std::optional<qint64> ogrenci_id, const QString& okul_no, const QString& ad,
                               const QString& soyad, const QString& sinif,
                               const QString& veli_telefon = QString());
    // Archives the student; refused while he holds a copy.
    ServiceResult delete_student(std::optional<qint64> ogrenci_id);
    // Erases the student's personal data for good; a failure is answered with the database's
    // own text and leaves the student as he was.
    ServiceResult anonymize_student(qint64 ogrenci_id);
    ServiceResult list_all_students();
    ServiceResult search_students(const QString& ad, const QString& sinif);

    // ---- Per-student reports (student_reports.cpp)
    // Every loan of the student, newest first, or his loans counted per category, with the
    // student row; a failing student look-up reaches the caller.
    ServiceResult get_student_books_report(const QString& okul_no,
                                           std::optional<qint64> ogrenci_id = std::nullopt);
    ServiceResult get_student_categories_report(const QString& okul_no,
                                                std::optional<qint64> ogrenci_id = std::nullopt);
};
