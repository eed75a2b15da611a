// The normal forms of school numbers, names and classes, the school unit of a class, the folding
// of header texts and the building of a row.
#include "core/text_rules.h"
#include "roster/student_pdf_parser.h"
#include "roster/turkish_pattern.h"

namespace roster {

namespace {

// Absent, empty, zero and false read as no value; anything else by its text form, trimmed.
QString trimmed_text(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        if (!value.toBool())
            return {};
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        if (value.toDouble() == 0)
            return {};
        break;
    default:
        break;
    }
    return value.toString().trimmed();
}

int decimal_value(const QString& digits) {
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + c.digitValue();
    return value;
}

} // namespace

// A number is the identity students are matched by: its letters keep the case mapping the register
// was filled with, so a stored number never turns into another one.
QString StudentPdfParser::normalize_school_no(const QVariant& value) {
    return trimmed_text(value).toUpper();
}
// Names and classes are printed on certificates, labels and lists: Turkish upper case ("Ali"
// gives "ALİ", "ılgın" gives "ILGIN").
QString StudentPdfParser::normalize_name(const QVariant& value) {
    return core::turkish_upper(trimmed_text(value));
}
QString StudentPdfParser::normalize_classroom(const QVariant& value) {
    return core::turkish_upper(trimmed_text(value));
}

QString StudentPdfParser::infer_unit_from_classroom(const QVariant& classroom) {
    static const QRegularExpression grade_pattern =
        turkish_pattern(QStringLiteral(u"^(?P<grade>\\d{1,2})(?:\\s*[/\\-\\s]\\s*[A-ZÇĞİÖŞÜ])?"), true);
    const auto match = grade_pattern.match(normalize_classroom(classroom));
    if (!match.hasMatch())
        return DEFAULT_UNIT;
    const int grade = decimal_value(match.captured(u"grade"));
    if (grade >= 5 && grade <= 8)
        return MIDDLE_SCHOOL_UNIT;
    if (grade >= 9 && grade <= 12)
        return HIGH_SCHOOL_UNIT;
    return DEFAULT_UNIT;
}

QString StudentPdfParser::_normalize_header_text(const QString& text) {
    // Full case folding: the simple folding Qt offers keeps "İ" and "ß" as they are.
    QString folded = text;
    folded.replace(u'\u0130', QStringLiteral(u"i\u0307"));
    folded.replace(u'ß', QStringLiteral("ss"));
    folded.replace(u'\u1E9E', QStringLiteral("ss"));
    folded = folded.toCaseFolded();
    folded.replace(u'ı', u'i');
    folded.remove(u'\u0307');
    folded.replace(u'ö', u'o');
    folded.replace(u'ğ', u'g');
    folded.replace(u'ü', u'u');
    folded.replace(u'ş', u's');
    folded.replace(u'ç', u'c');
    folded.remove(u'.');
    return folded.trimmed();
}

QString StudentPdfParser::_header_key(const QString& text) {
    const QString n = _normalize_header_text(text);
    if (n == u"ad" || n == u"adi")
        return QStringLiteral("ad");
    if (n.contains(u"soyad"))
        return QStringLiteral("soyad");
    if (n.contains(u"sinif") || n.contains(u"sube"))
        return QStringLiteral("sinif");
    return {};
}

StudentPdfRow StudentPdfParser::_build_row(const QString& source_file, const QVariant& okul_no,
                                           const QVariant& ad, const QVariant& soyad,
                                           const QVariant& sinif) const {
    const QString classroom = normalize_classroom(sinif);
    return {source_file.isEmpty() ? QStringLiteral("Bilinmeyen dosya") : source_file,
            normalize_school_no(okul_no),
            normalize_name(ad),
            normalize_name(soyad),
            classroom,
            infer_unit_from_classroom(classroom)};
}

PdfFileError unreadable_file_error(const QString& source_file) {
    return {QStringLiteral("pdf_file_unreadable_or_empty"), source_file,
            QStringLiteral("PDF dosyasından geçerli öğrenci satırı okunamadı.")};
}

} // namespace roster
