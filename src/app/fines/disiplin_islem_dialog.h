#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class DatabaseManager;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Disiplin ve Ceza İşlemleri": one student's debt, points and ban, and the librarian's
// settlement of them. Ends accepted once something was recorded.
class DisiplinIslemDialog : public QDialog {
    Q_OBJECT
public:
    DisiplinIslemDialog(DatabaseManager& db_manager, qint64 ogrenci_id, QWidget* parent = nullptr);

    // "İşlemleri Kaydet": cash, points and ban days as entered.
    void isleme_al();
    // "Tüm Cezaları Affet": after a confirmation, clears debt and ban.
    void tamamen_affet();

    DatabaseManager& db;
    qint64 ogrenci_id;
    double mevcut_borc = 0.0;
    std::optional<QDate> mevcut_mah;

    QDoubleSpinBox* giris_tl = nullptr;
    QSpinBox* giris_xp = nullptr;
    QSpinBox* giris_mah = nullptr;
    QLineEdit* giris_aciklama = nullptr;
    QPushButton* btn_uygula = nullptr;
    QPushButton* btn_affet = nullptr;
    QPushButton* btn_kapat = nullptr;
    // Whose dialog it is and what is owed, spoken when it opens.
    QString acilis_ozeti;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setup_ui();
    void close_with_success(const QString& message);
};
