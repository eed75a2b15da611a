#pragma once

#include "db/sql.h"

#include <QDialog>

class DatabaseManager;
class QPushButton;
class QTableView;

// The discipline ledger, read once when the dialog is built and never written: one student's
// records, or every student's with the export to a workbook. Newest first.
class DisiplinGecmisiDialog : public QDialog {
    Q_OBJECT
public:
    DisiplinGecmisiDialog(DatabaseManager& db_manager, qint64 ogrenci_id, const QString& ogr_ad,
                          QWidget* parent = nullptr);

    DatabaseManager& db;
    qint64 ogrenci_id;
    QTableView* tablo = nullptr;
    QPushButton* btn_kapat = nullptr;
};

class TumDisiplinGecmisiDialog : public QDialog {
    Q_OBJECT
public:
    explicit TumDisiplinGecmisiDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);
    // Shows `rows` as the ledger read them (whole_ledger's rows), read elsewhere beforehand.
    TumDisiplinGecmisiDialog(DatabaseManager& db_manager, sql::Rows rows, QWidget* parent = nullptr);

    // "Excel'e Aktar": the loaded records, as shown, into a workbook at a path the user picks.
    void disa_aktar_excel();

    DatabaseManager& db;
    sql::Rows kayitlar; // the snapshot on screen, and the source of the export
    QTableView* tablo = nullptr;
    QPushButton* btn_excel = nullptr;
    QPushButton* btn_kapat = nullptr;
};
