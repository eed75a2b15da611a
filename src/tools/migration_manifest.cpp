/*
 * Gathers the library's counts and the typed form texts into an ordered JSON manifest, turns it
 * into bytes, and makes file-name parts from typed text. The counts are read before the manifest
 * is assembled, and a database exception passes straight to the caller. Members appear in the
 * output in the order of the assignments, so moving a line changes the written file.
 */
#include "tools/migration_manifest.h"

#include "core/clock.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

namespace tools {

namespace {

const QString politik_not =
    QStringLiteral("Bu paket buluta dogrudan yuklenmez. Kurumsal onay sonrasi Selvor platform super adminine "
                   "iletilir ve teknik aktarim merkezi olarak tamamlanir.");

// The JSON library expects its strings in UTF-8, which is what toStdString produces.
std::string utf8(const QString& text) {
    return text.toStdString();
}

std::string trimmed(const QString& text) {
    return utf8(core::py_strip(text));
}

OrderedJson summary(DatabaseManager& db) {
    const DatabaseManager::DashboardStats stats = db.get_dashboard_stats();
    const DatabaseManager::MigrationCounts own = db.get_migration_counts();
    OrderedJson ozet = OrderedJson::object();
    ozet["toplam_kitap"] = stats.toplam_kitap;
    ozet["toplam_ogrenci"] = stats.toplam_ogrenci;
    ozet["oduncte_olan"] = stats.oduncte_olan;
    ozet["geciken_kitaplar"] = stats.geciken_kitaplar;
    ozet["bugun_iade"] = stats.bugun_iade;
    ozet["aktif_rezervasyon"] = own.aktif_rezervasyon;
    ozet["disiplin_kaydi"] = own.disiplin_kaydi;
    ozet["kasa_islemi"] = own.kasa_islemi;
    return ozet;
}

// Spaces, punctuation, symbols and combining marks all fall to the default and become "_" in a
// slug.
bool is_letter_or_number(char32_t cp) {
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

OrderedJson build_cloud_migration_manifest(DatabaseManager& db, const MigrationForm& form) {
    OrderedJson ozet = summary(db);
    const QString created =
        core::format_time(core::clock().now_precise(), QStringLiteral("%Y-%m-%dT%H:%M:%S"));
    OrderedJson manifest = OrderedJson::object();
    manifest["paket_tipi"] = "selvor_cloud_goc_hazirlik_paketi";
    manifest["paket_surumu"] = "1.0";
    manifest["olusturulma_tarihi"] = utf8(created);
    manifest["masaustu_surum"] = utf8(desktop_version);
    // A braced list whose items are all pairs starting with a string becomes a JSON object, not an
    // array; each item must keep that shape.
    manifest["okul"] = {{"okul_adi", trimmed(form.okul_adi)}, {"kurum_kodu", trimmed(form.kurum_kodu)}};
    manifest["yetkili"] = {{"ad_soyad", trimmed(form.yetkili_ad_soyad)},
                           {"eposta", trimmed(form.yetkili_eposta)}};
    manifest["ozet"] = std::move(ozet);
    manifest["notlar"] = {{"ek_not", trimmed(form.ek_not)}, {"politik_not", utf8(politik_not)}};
    return manifest;
}

QByteArray manifest_text(const OrderedJson& manifest) {
    return QByteArray::fromStdString(manifest.dump(2));
}

QString safe_slug(const QString& value) {
    QString slug;
    const QString text = core::py_strip(value);
    // Walking code points instead of UTF-16 units keeps a letter outside the basic plane whole;
    // its two halves would each be classed as surrogates and replaced.
    for (const char32_t cp : text.toUcs4()) {
        // Each character on its own, with the full default mapping (İ gives i and a combining dot).
        slug += is_letter_or_number(cp) ? QString::fromUcs4(&cp, 1).toLower() : QStringLiteral("_");
    }
    // Repeated because one pass can leave a pair: "___" becomes "__" and only then "_". Thus "Fen
    // Lisesi (A)" goes from "fen__lisesi__a_" to "fen_lisesi_a_", and the end trimming below gives
    // "fen_lisesi_a".
    while (slug.contains(QStringLiteral("__")))
        slug.replace(QStringLiteral("__"), QStringLiteral("_"));
    while (slug.startsWith(u'_'))
        slug.remove(0, 1);
    while (slug.endsWith(u'_'))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("okul") : slug;
}

} // namespace tools
