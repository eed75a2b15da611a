#pragma once

#include <QDialog>
#include <QLineEdit>

class DatabaseManager;

// Changes the administrator password; the current password is required.
class SifreDegistirDialog : public QDialog {
    Q_OBJECT
public:
    explicit SifreDegistirDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);

    // The "Değiştir" button: checks the current password and the new one, stores it, accepts.
    void degistir();

    DatabaseManager& db;
    QLineEdit* txt_eski;
    QLineEdit* txt_yeni;
    QLineEdit* txt_tekrar;
};
