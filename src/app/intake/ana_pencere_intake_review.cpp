// What the photo batch and the serial mode share: their lookup sources, the numbering of their
// copies and the review that comes before any copy is added.
#include "app/intake/intake_lookup.h"
#include "app/intake/toplu_onay_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "catalogue/lookup_settings.h"
#include "core/app_error.h"
#include "db/database_manager.h"
#include "services/inventory_numbers.h"

#include <QApplication>

// Reads the key and the host settings at the time of the call, before a worker exists. The worker
// receives the finished sources, so the settings are not read from the database on its thread.
IntakeLookupSources AnaPencere::_intake_lookup_sources() {
    return IntakeLookupSources{
        google_books_api_key, _master_catalog_client(),
        catalogue::PublicBookServices(catalogue::lookup_settings::public_service_hosts(db))};
}

// An empty result means the error has already been shown, so callers just return. The message says
// that no book was added, so this must be called before any copy is stored.
std::optional<InventoryNumbers> AnaPencere::_first_free_inventory_numbers() {
    try {
        return InventoryNumbers::first_free(db, demirbas_on_eki);
    } catch (const std::exception& e) {
        _handle_exception(QStringLiteral("Hata"),
                          QStringLiteral("Sıradaki demirbaş numarası okunamadı: ") + core::error_text(e) +
                              QStringLiteral("\nHiçbir kitap eklenmedi."),
                          e);
        return std::nullopt;
    }
}

// count_words follows the number directly and so must begin with a space: 12 with " kitap
// eklendi." reads "12 kitap eklendi.". Rejecting the review or approving nothing ends without a
// message.
void AnaPencere::_review_and_add(QList<intake::BulkReviewRow>& rows, const QString& count_words) {
    TopluOnayDialog review(rows, this);
    if (prompter().exec(review) != QDialog::Accepted)
        return;
    const QList<intake::BulkReviewRow> approved = review.get_onaylanan_veriler();
    if (approved.isEmpty())
        return;
    // The wait cursor covers only the adding; it is set after the review has closed and removed
    // before the closing message opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const intake::AddedCopies result = intake::add_reviewed_copies(db, approved);
    QApplication::restoreOverrideCursor();
    // Both views are refreshed before the message, so the window behind it already shows the new
    // state.
    islem_kitap_listele();
    islem_dashboard_guncelle();
    const QString text = intake::closing_text(QString::number(result.added) + count_words, result.refused);
    if (result.refused.isEmpty())
        prompter().information(this, QStringLiteral("Tamamlandı"), text);
    else
        prompter().warning(this, QStringLiteral("Tamamlandı"), text);
}
