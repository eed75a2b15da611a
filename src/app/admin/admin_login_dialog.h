#pragma once

#include <QDialog>
#include <QLineEdit>

class DatabaseManager;

// Asks for the administrator password before administrator mode; accepted only when it matches.
class AdminLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdminLoginDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);

    // The "Giriş Yap" button: accepts when the typed password matches the stored digest.
    void kontrol_et();

    DatabaseManager& db;
    QLineEdit* txt_sifre;
};
