#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class DatabaseManager;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The administrator's settings window: loan rules, the book-service key, backups, the inventory
// prefix, the school name, the reading game and the fines. Filled from the stored settings when
// built; "Kaydet" checks, writes every setting and moves open loans off days that are now closed.
class AyarDialog : public QDialog {
    Q_OBJECT
public:
    explicit AyarDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);
    // Stops a running connection test and waits for it.
    ~AyarDialog() override;

    // Fills the fields key by key; a stored value that cannot be read leaves its field at the
    // key's default, and one warning names every such key.
    void load_settings();
    // Checks, writes every setting and reschedules; closes accepted only when all of it succeeded.
    void on_accept();
    void ac_yardim();
    // Runs the cloud-migration dialog over this one.
    void ac_bulut_goc_hazirlik();
    void degistir_sifre();
    // Asks Open Library and, with a typed key, Google Books on a worker; the result box follows.
    // A click while a test runs is ignored.
    void test_api_connection();

    DatabaseManager& db;
    // How many open loans the last complete save moved; none before one.
    std::optional<qsizetype> rescheduled_loan_count;

    QPushButton* btn_yardim = nullptr;
    QPushButton* btn_guncelleme_denetle = nullptr;
    QPushButton* btn_bulut_goc = nullptr;
    QSpinBox* odunc_gunu_giris = nullptr;
    QSpinBox* uzatma_limiti_giris = nullptr;
    QSpinBox* gunluk_limit_giris = nullptr;
    QLineEdit* api_key_giris = nullptr;
    QPushButton* api_test_buton = nullptr;
    QLabel* api_test_durum = nullptr;
    QLineEdit* yedek_klasor_giris = nullptr;
    QCheckBox* bildirim_sabitle = nullptr;
    QPushButton* btn_sifre_degistir = nullptr;
    QLineEdit* demirbas_prefix_giris = nullptr;
    QLineEdit* okul_adi_giris = nullptr;
    QSpinBox* okuma_xp_puani = nullptr;
    QSpinBox* bronz_rozet_esigi = nullptr;
    QSpinBox* gumus_rozet_esigi = nullptr;
    QSpinBox* altin_rozet_esigi = nullptr;
    QSpinBox* elmas_rozet_esigi = nullptr;
    QCheckBox* ceza_master_switch = nullptr;
    QComboBox* ceza_senaryo_giris = nullptr;
    QSpinBox* ceza_tolerans_giris = nullptr;
    QDoubleSpinBox* ceza_gunluk_bedel_giris = nullptr;
    QCheckBox* ceza_haftasonu_dahil = nullptr;
    QLineEdit* ceza_tatiller_giris = nullptr;
    QLabel* restart_label = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

signals:
    // "Güncellemeleri Denetle": the window that opened the dialog runs a manual update check.
    void guncelleme_denetimi_istendi();

private:
    void _show_api_test_result(const QString& report);

    class QThread* api_test_worker_ = nullptr;

    void _build_top_row(class QVBoxLayout* layout);
    void _build_form(class QFormLayout* form);
    // The checks before saving; answers false after showing the refusal.
    bool _values_pass_checks();
    // Writes every setting; answers the keys whose write failed.
    QStringList _write_settings();
};
