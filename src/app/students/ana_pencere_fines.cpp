// From the desk to the discipline dialogs: whether a student's debts call for the settlement
// dialog, the debt and discipline-record buttons of the student card, the ledger of all
// students and the parent reminders of the side menu.
#include "app/fines/disiplin_gecmisi_dialog.h"
#include "app/fines/disiplin_islem_dialog.h"
#include "app/fines/whatsapp_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "app/shell/safe_focus.h"
#include "core/output.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "db/report_reads.h"
#include "services/fine_gate.h"
#include "services/student_service.h"

namespace {

const QString system_error_title = QStringLiteral("Sistem Hatası");

} // namespace

// Answers true only after the settlement dialog was accepted; a refusing gate, a declined
// question, a rejected dialog and an error all answer false. manuel_tetikleme is true for a call
// from the card's button: only then are a refusal and an error shown in a box, and only then is
// the card read again.
bool AnaPencere::_goster_ceza_dialog(qint64 ogrenci_id, bool manuel_tetikleme) {
    try {
        const ServiceResult gate = FineGate(db).check(ogrenci_id, manuel_tetikleme);
        if (!gate.success) {
            if (manuel_tetikleme)
                prompter().information(this, QStringLiteral("Bilgi"), gate.message);
            return false;
        }
        // This question is asked for automatic calls too. Anything other than Yes, closing the box
        // included, counts as a refusal.
        if (gate.code == result_code::CONFIRM_REQUIRED &&
            prompter().question(this, QStringLiteral("Dikkat: Gecikmiş Kitap!"), gate.message,
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::NoButton) != QMessageBox::Yes)
            return false;
        int answer = QDialog::Rejected;
        {
            // Declared before the dialog and therefore destroyed after it; the block ends both
            // before the refreshes below begin.
            const FocusReturn focus_return(this);
            DisiplinIslemDialog dialog(db, ogrenci_id, this);
            answer = prompter().exec(dialog);
        }
        if (answer != QDialog::Accepted)
            return false;
        islem_dashboard_guncelle();
        if (manuel_tetikleme)
            _reload_selected_student();
        return true;
    } catch (const std::exception& e) {
        const QString text = core::error_text(e);
        core::print_line(QStringLiteral("Disiplin dialog başlatma hatası: ") + text);
        if (manuel_tetikleme)
            prompter().critical(this, system_error_title,
                                QStringLiteral("Disiplin diyaloğu başlatılamadı:\n") + text);
        return false;
    }
}

// Reads the shown student again after a settlement. The selected id goes along with the number, so
// a number shared by several students needs no new choice. When the read fails the card keeps what
// it shows, whereas islem_ogrenci_bul would warn and empty it.
void AnaPencere::_reload_selected_student() {
    const ServiceResult result =
        service_student->load_student_for_form(core::py_strip(ogr_bul_no_giris->text()), secili_ogrenci_id);
    if (result.success)
        _fill_student_card(result.extra.value(extra_key::OGRENCI).value<sql::Row>(),
                           result.extra.value(extra_key::LOAN_COUNT).toLongLong());
}

void AnaPencere::islem_ogrenci_affet() {
    // _goster_ceza_dialog handles the standard exceptions of its own work; this catch is for what
    // is thrown outside that, such as by the warning box here.
    try {
        if (secili_ogrenci_id)
            _goster_ceza_dialog(*secili_ogrenci_id, true);
        else
            prompter().warning(this, QStringLiteral("Uyarı"),
                               QStringLiteral("Lütfen önce bir öğrenci seçin."));
    } catch (const std::exception& e) {
        const QString text = core::error_text(e);
        core::print_line(QStringLiteral("Öğrenci Affet Buton Hatası: ") + text);
        prompter().critical(this, system_error_title, QStringLiteral("Buton tepki verirken çöktü:\n") + text);
    }
}

void AnaPencere::islem_disiplin_gecmisi_goster() {
    if (!secili_ogrenci_id) {
        prompter().warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen önce bir öğrenci seçin."));
        return;
    }
    try {
        // With both name fields empty the joined text is a single space, which trims to nothing
        // and brings in the general word below.
        QString ogr_ad = QString(ogr_ad_giris->text() + u' ' + ogr_soyad_giris->text()).trimmed();
        if (ogr_ad.isEmpty())
            ogr_ad = QStringLiteral("Öğrenci");
        DisiplinGecmisiDialog dialog(db, *secili_ogrenci_id, ogr_ad, this);
        prompter().exec(dialog);
    } catch (const std::exception& e) {
        const QString text = core::error_text(e);
        core::print_line(QStringLiteral("Disiplin Geçmişi Hatası: ") + text);
        prompter().critical(this, system_error_title, QStringLiteral("Geçmiş yüklenemedi:\n") + text);
    }
}

void AnaPencere::islem_tum_disiplin_loglarini_goster() {
    // The whole ledger is read on a worker, so a school's years of records never stop the window;
    // the dialog opens when they have come.
    const auto show = [this](sql::Rows rows) {
        // This runs when the worker's answer is delivered, not under a catch of the method that
        // asked, so it has to report its own errors.
        try {
            TumDisiplinGecmisiDialog dialog(db, std::move(rows), this);
            prompter().exec(dialog);
        } catch (const std::exception& e) {
            const QString text = core::error_text(e);
            core::print_line(QStringLiteral("Toplu Disiplin Geçmişi Hatası: ") + text);
            prompter().critical(this, system_error_title,
                                QStringLiteral("Toplu geçmiş yüklenemedi:\n") + text);
        }
    };
    // A ledger that cannot be read is shown empty, as the window's own read shows it.
    const auto unreadable = [show](const std::exception& e) {
        report_reads::print_whole_ledger_failure(e);
        show({});
    };
    // The first callable only reads, through the connection it is handed, and returns a delivery
    // that holds the rows. The dialog is built in the delivery because Qt widgets may be used only
    // in the GUI thread; moving it into the read would break that.
    _read_worker(dialog_reads)
        .ask(
            [show](sql::Connection& conn) -> ReadWorker::Delivery {
                return [show, rows = report_reads::whole_ledger(conn)] {
                    show(rows);
                };
            },
            ReadWorker::as_exception(unreadable));
}

void AnaPencere::open_parent_reminders() {
    WhatsAppDialog dialog(db, this);
    prompter().exec(dialog);
}
