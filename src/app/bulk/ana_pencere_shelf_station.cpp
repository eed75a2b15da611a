// The bulk-operations page's shelf-change station: scanned copies move to one new shelf.
#include "app/bulk/bulk_shelf_update_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

void AnaPencere::islem_toplu_raf_degistir() {
    BulkShelfUpdateDialog station(db, this);
    if (prompter().exec(station) == QDialog::Accepted)
        islem_kitap_listele();
}
