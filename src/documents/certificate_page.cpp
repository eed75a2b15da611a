/*
 * Builds a printable HTML page of landscape A4 certificates out of plain values. section() escapes
 * the texts of one certificate and fills them into a fixed fragment; the fragments, joined by the
 * caller, go to document(), which puts the style sheet and the page frame around them. Escaping
 * happens in section() and nowhere later, so names go in raw there, while document() expects
 * finished markup. The functions share only the constant style sheet and keep nothing between
 * calls.
 */
#include "documents/certificate_page.h"

namespace certificate_page {

namespace {

// The seal row and the signatures follow the text in the page's own flow, pushed to the foot of
// the page, instead of standing at fixed places: a school's fonts are often wider than the named
// ones and a long name takes two lines, and text at fixed places then ran under the seals.
const QString style_sheet = QStringLiteral(
    R"(@page { size: A4 landscape; margin: 0; }
* { box-sizing: border-box; }
body { margin: 0; background: #525659; color: #111827; }
.selvor-certificate { width: 297mm; height: 210mm; position: relative; margin: 20px auto; background: radial-gradient(circle at 50% 44%, rgba(183,121,31,.08), transparent 28%), linear-gradient(135deg, rgba(17,24,39,.04), transparent 25%), #fffdf7; border: 3px solid #1f2937; outline: 10px double #1f2937; outline-offset: -24px; padding: 58px 92px 40px; overflow: hidden; page-break-after: always; display: flex; flex-direction: column; font-family: Georgia, "Times New Roman", serif; }
.selvor-certificate:last-child { page-break-after: auto; }
.selvor-certificate::before, .selvor-certificate::after { content: ""; position: absolute; width: 160px; height: 160px; border: 2px solid rgba(31,41,55,.7); transform: rotate(45deg); }
.selvor-certificate::before { top: -76px; left: -76px; box-shadow: 44px 44px 0 -25px rgba(183,121,31,.32); }
.selvor-certificate::after { right: -76px; bottom: -76px; box-shadow: -44px -44px 0 -25px rgba(183,121,31,.32); }
.certificate-topline { display: flex; justify-content: space-between; align-items: center; font-family: "Segoe UI", sans-serif; text-transform: uppercase; letter-spacing: .16em; font-size: 14px; font-weight: 800; }
.certificate-brand { border: 2px solid #1f2937; padding: 10px 18px; border-radius: 999px; }
.certificate-title { text-align: center; margin-top: 26px; }
.certificate-eyebrow { font-family: "Segoe UI", sans-serif; letter-spacing: .25em; text-transform: uppercase; font-size: 15px; color: #8a5a16; font-weight: 900; }
.certificate-title h1 { margin: 8px 0 0; font-size: 52px; letter-spacing: .04em; text-transform: uppercase; }
.certificate-ornament { width: 520px; height: 22px; margin: 12px auto 0; display: flex; align-items: center; gap: 18px; }
.certificate-ornament::before, .certificate-ornament::after { content: ""; flex: 1; border-top: 2px solid #1f2937; border-bottom: 1px solid rgba(31,41,55,.35); height: 6px; }
.certificate-ornament span { width: 18px; height: 18px; border: 2px solid #1f2937; transform: rotate(45deg); }
.certificate-body { text-align: center; margin: 22px auto 0; max-width: 820px; line-height: 1.3; }
.certificate-intro { font-size: 24px; margin: 0 0 10px; }
.certificate-student { display: inline-block; min-width: 620px; padding: 6px 26px 4px; border-top: 3px solid #1f2937; border-bottom: 3px solid #1f2937; font-size: 40px; font-weight: 800; }
.certificate-class { font-family: "Segoe UI", sans-serif; font-size: 22px; color: #4b5563; margin-top: 6px; }
.certificate-statement { font-size: 21px; margin: 14px auto 0; max-width: 760px; }
.certificate-seal-row { margin-top: auto; padding-top: 14px; display: flex; justify-content: center; align-items: center; gap: 24px; }
.certificate-seal { width: 78px; height: 78px; border: 4px double #1f2937; border-radius: 50%; display: grid; place-items: center; font-family: "Segoe UI", sans-serif; font-size: 12px; font-weight: 900; line-height: 1.2; text-align: center; text-transform: uppercase; background: repeating-linear-gradient(-45deg, rgba(183,121,31,.12), rgba(183,121,31,.12) 8px, transparent 8px, transparent 16px); }
.certificate-badge { padding: 9px 32px; border: 3px solid #1f2937; font-size: 28px; font-weight: 900; color: #7c2d12; background: rgba(183,121,31,.09); box-shadow: inset 0 0 0 5px rgba(255,253,247,.8); }
.certificate-footer { margin-top: 16px; display: grid; grid-template-columns: 1fr 1fr; gap: 64px; font-family: "Segoe UI", sans-serif; }
.certificate-signature { text-align: center; border-top: 2px solid #1f2937; padding-top: 12px; font-size: 16px; }
.certificate-signature strong { display: block; font-size: 18px; margin-bottom: 4px; }
@media print { body { background: white; } .selvor-certificate { margin: 0; } })");

} // namespace

// Makes text fit for element content and for quoted attribute values alike by replacing the five
// characters that HTML gives a meaning. It must run exactly once per text: a second pass would
// turn &amp; into &amp;amp; and the reader would see the entity's letters. Empty text stays empty.
QString html_escaped(const QString& text) {
    QString escaped = text;
    // The ampersand goes first because the later replacements bring in ampersands of their own.
    // A<B becomes A&lt;B this way; with this step last it would end as A&amp;lt;B.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    // The numeric form is used since HTML 4 does not define a named entity for the apostrophe.
    escaped.replace(u'\'', QStringLiteral("&#x27;"));
    return escaped;
}

// Returns one certificate as a fragment without head or styles, so it gets its look only inside
// document(). Nothing is checked: an empty name leaves its place blank, and an invalid date gives
// an empty date text.
QString section(const QString& school_name, const QString& student_name, const QString& class_name,
                const QString& badge, const QDate& issue_date) {
    const QString school = html_escaped(school_name);
    // This one value fills both places marked %1, the aria-label attribute and the visible name. A
    // raw double quote in it would end the attribute early, which is why the quotes are escaped
    // too.
    const QString student = html_escaped(student_name);
    // All five values go into a single arg() call, which replaces the markers in one pass. With
    // chained calls, a name containing "%2" would have that part filled with the next value. The
    // date needs no escaping, as its format yields digits and dots only. The text begins with a
    // line break, so joined fragments start on lines of their own.
    return QStringLiteral(R"(
<section class="selvor-certificate" aria-label="%1 için Selvor Diveverov başarı sertifikası">
  <div class="certificate-topline">
    <div class="certificate-brand">Selvor Diveverov</div>
    <div>Okuma Başarısı Belgesi</div>
  </div>
  <div class="certificate-title">
    <div class="certificate-eyebrow">Kitapla yükselen öğrenciler için</div>
    <h1>Başarı Sertifikası</h1>
    <div class="certificate-ornament"><span></span></div>
  </div>
  <div class="certificate-body">
    <p class="certificate-intro">Bu sertifika,</p>
    <div class="certificate-student">%1</div>
    <div class="certificate-class">%2 sınıfı öğrencisi</div>
    <p class="certificate-statement">okuma hedeflerine ulaşması, kütüphane kültürüne katkı sunması
    ve üstün okuma gayreti göstermesi anısına verilmiştir.</p>
  </div>
  <div class="certificate-seal-row">
    <div class="certificate-seal">Selvor<br>Okur</div>
    <div class="certificate-badge">%3</div>
    <div class="certificate-seal">Kitap<br>Dostu</div>
  </div>
  <div class="certificate-footer">
    <div class="certificate-signature"><strong>%4</strong>Tarih</div>
    <div class="certificate-signature"><strong>%5 Yönetimi</strong>İmza</div>
  </div>
</section>)")
        .arg(student, html_escaped(class_name), html_escaped(badge),
             issue_date.toString(QStringLiteral("dd.MM.yyyy")), school);
}

// Puts the sections into the body exactly as given. They should be direct children of the body
// with nothing after them: the style sheet breaks the page after each certificate except the last
// child, so one wrapper per certificate would make each a last child and drop the breaks.
QString document(const QString& sections) {
    // The parts are joined with + and not with arg(), so percent signs in the styles or the names
    // stay untouched. The language matters to the upper-cased headings, where Turkish turns i into
    // İ. The declared charset obliges whoever stores the page to write it as UTF-8.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>Selvor Diveverov Başarı Sertifikaları</title>\n<style>\n") +
           style_sheet + QStringLiteral("\n</style>\n</head>\n<body>\n") + sections +
           QStringLiteral("</body>\n</html>");
}

} // namespace certificate_page
