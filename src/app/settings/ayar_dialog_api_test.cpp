/*
 * Runs the connection test on a worker thread. A non-null api_test_worker_ marks a running test
 * and blocks a second one. It is cleared when the thread finishes, before the result box opens; if
 * the dialog goes first, the destructor stops the thread and waits.
 */
#include "app/settings/ayar_dialog.h"
#include "app/shell/prompter.h"
#include "catalogue/lookup_settings.h"
#include "catalogue/service_check.h"
#include "db/database_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <memory>

// The calls wait up to their time-out each; on a worker the dialog stays responsive meanwhile.
void AyarDialog::test_api_connection() {
    if (api_test_worker_)
        return;
    // The database and the key field are read here on the dialog's thread; the worker gets copies
    // and touches no widget.
    const catalogue::PublicServiceHosts hosts = catalogue::lookup_settings::public_service_hosts(db);
    const QString key = api_key_giris->text();
    auto report = std::make_shared<QString>();
    api_test_worker_ = QThread::create([hosts, key, report] {
        *report = catalogue::service_check_report(catalogue::check_public_services(hosts, key));
    });
    connect(api_test_worker_, &QThread::finished, this, [this, report] {
        api_test_worker_->deleteLater();
        api_test_worker_ = nullptr;
        _show_api_test_result(*report);
    });
    api_test_buton->setEnabled(false);
    api_test_durum->setText(QStringLiteral("Bağlantı deneniyor..."));
    api_test_worker_->start();
}

void AyarDialog::_show_api_test_result(const QString& report) {
    api_test_buton->setEnabled(true);
    api_test_durum->clear();
    prompter().information(this, QStringLiteral("API Test Sonucu"), report);
}

AyarDialog::~AyarDialog() {
    if (!api_test_worker_)
        return;
    // The client gives up at once when its thread is asked to stop.
    api_test_worker_->disconnect(this);
    api_test_worker_->requestInterruption();
    // Deleting a QThread that is still running crashes the program, so the wait must come first.
    api_test_worker_->wait();
    delete api_test_worker_;
}
