#pragma once

#include <QDialog>

class DatabaseManager;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The form for a cloud-migration package: the school, its contact, an optional note and two
// confirmations; it asks where the zip goes and has the package built. Nothing is uploaded. The
// four form values of the last successful package are kept in the settings.
class BulutGocHazirlikDialog : public QDialog {
    Q_OBJECT
public:
    BulutGocHazirlikDialog(DatabaseManager& db_manager, QWidget* parent = nullptr);

    // Checks the form, asks for the file, builds the package and reports.
    void hazirla();

    DatabaseManager& db;
    QLineEdit* txt_okul_adi = nullptr;
    QLineEdit* txt_kurum_kodu = nullptr;
    QLineEdit* txt_yetkili = nullptr;
    QLineEdit* txt_eposta = nullptr;
    QPlainTextEdit* txt_not = nullptr;
    QCheckBox* chk_onay = nullptr;
    QCheckBox* chk_teslim = nullptr;
    QLabel* lbl_ozet = nullptr;
    QDialogButtonBox* button_box = nullptr;
    QPushButton* btn_hazirla = nullptr;
    QPushButton* btn_kapat = nullptr;

private:
    void _build_form(class QVBoxLayout* layout);
    void _load_defaults();
    void _refresh_summary();
    // The first refusal of the form, shown; false when the form may be packed.
    bool _form_complete();
};
