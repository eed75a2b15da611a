// The book page's buttons whose work comes with later parts of the program: the label
// sheets. Until then each says so plainly instead of doing nothing.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

namespace {

void not_available_yet(QWidget* parent, const QString& feature) {
    prompter().information(parent, QStringLiteral("Bilgi"),
                           feature + QStringLiteral(" henüz kullanılamıyor; bu sürümde bulunmuyor."));
}

} // namespace

void AnaPencere::islem_etiket_secilenler_pdf() {
    not_available_yet(this, QStringLiteral("Seçilen kitaplar için etiket basımı"));
}
