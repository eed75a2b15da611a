// What the photo batch and the serial mode share: their lookup sources and the review that
// comes before any copy is added.
#include "app/intake/intake_lookup.h"
#include "app/intake/toplu_onay_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "catalogue/lookup_settings.h"
#include "db/database_manager.h"

#include <QApplication>

IntakeLookupSources AnaPencere::_intake_lookup_sources() {
    return IntakeLookupSources{
        google_books_api_key, _master_catalog_client(),
        catalogue::PublicBookServices(catalogue::lookup_settings::public_service_hosts(db))};
}

std::optional<int> AnaPencere::_review_and_add(QList<intake::BulkReviewRow>& rows) {
    TopluOnayDialog review(rows, this);
    if (prompter().exec(review) != QDialog::Accepted)
        return std::nullopt;
    const QList<intake::BulkReviewRow> approved = review.get_onaylanan_veriler();
    if (approved.isEmpty())
        return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int added = intake::add_reviewed_copies(db, approved);
    QApplication::restoreOverrideCursor();
    islem_kitap_listele();
    islem_dashboard_guncelle();
    return added;
}
