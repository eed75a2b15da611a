#pragma once

#include <QDialog>
#include <QLineEdit>

class DatabaseManager;

// Sets the first administrator password; opened by the window before it is first shown while no
// password has been saved. It has no close or cancel button (Escape still leaves it).
class SifreBelirleDialog : public QDialog {
    Q_OBJECT
public:
    explicit SifreBelirleDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);

    // The "Şifreyi Kaydet ve Başla" button: checks both fields, stores the digest, accepts.
    void kaydet();

    DatabaseManager& db;
    QLineEdit* txt_sifre;
    QLineEdit* txt_tekrar;
};
