// The book page's buttons whose work comes with later parts of the program: the
// serial ISBN intake. Until then it says
// so plainly instead of doing nothing.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

namespace {

void not_available_yet(QWidget* parent, const QString& feature) {
    prompter().information(parent, QStringLiteral("Bilgi"),
                           feature + QStringLiteral(" henüz kullanılamıyor; bu sürümde bulunmuyor."));
}

} // namespace

void AnaPencere::islem_seri_isbn_modu() {
    not_available_yet(this, QStringLiteral("Seri ISBN modu"));
}
