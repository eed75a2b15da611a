/*
 * Follows relationships from the package root to the workbook, and from the workbook to its
 * sheets, shared strings and styles. The workbook's XML then supplies the sheet order and the date
 * system. Targets become package paths as they are read, so the results can be passed straight to
 * the package. A missing workbook or worksheet throws, while strings or styles that no
 * relationship names leave an empty path.
 */
#include "platform/xlsx_parts.h"

#include "platform/xlsx_package.h"

#include <QHash>
#include <QXmlStreamReader>

namespace platform::xlsx {

using namespace Qt::StringLiterals;

namespace {

struct Relationship {
    QString type;
    QString target; // a path inside the package
};

// Relationship types end the same way in the transitional and the strict namespaces.
bool has_type(const Relationship& rel, QStringView kind) {
    // The slash makes the whole last segment match, and an empty type matches nothing.
    return rel.type.endsWith(u'/' + kind.toString());
}

// A relationship target resolved against the folder of the part that names it; a target
// starting with "/" is already absolute within the package.
QString resolve(const QString& folder, const QString& target) {
    // From folder "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and
    // "/xl/styles.xml" becomes "xl/styles.xml": results carry no leading slash, as zip entry names
    // do not.
    QStringList parts = target.startsWith(u'/') ? QStringList() : folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& step : target.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            // A ".." at the package root is dropped, so a path cannot climb above it.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (step != u".") {
            parts.append(step);
        }
    }
    return parts.join(u'/');
}

QString folder_of(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString rels_of(const QString& part) {
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part gives "_rels/.rels", the
    // relationships of the package itself.
    const QString folder = folder_of(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/" + name + u".rels";
}

QString damaged_structure() {
    return QStringLiteral("dosyanın yapısı bozuk.");
}

// Relationships of `part` by id; external targets (links) are left out.
QHash<QString, Relationship> read_relationships(const Package& package, const QString& part) {
    QHash<QString, Relationship> rels;
    const QString path = rels_of(part);
    // A part without relationships is valid, so the result is empty and the caller decides whether
    // it needed one.
    if (!package.has(path))
        return rels;
    QXmlStreamReader xml(package.read(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto attrs = xml.attributes();
        if (attrs.value("TargetMode"_L1) == u"External")
            continue;
        rels.insert(attrs.value("Id"_L1).toString(),
                    {attrs.value("Type"_L1).toString(),
                     resolve(folder_of(part), attrs.value("Target"_L1).toString())});
    }
    // The loop also ends on malformed or truncated XML, so without this check a partial list would
    // pass as complete.
    if (xml.hasError())
        throw_unreadable(damaged_structure());
    return rels;
}

QString workbook_part(const Package& package) {
    for (const Relationship& rel : read_relationships(package, QString()))
        if (has_type(rel, u"officeDocument"))
            return rel.target;
    // The customary location, used when the root names no workbook; the caller still checks that
    // the entry exists.
    return QStringLiteral("xl/workbook.xml");
}

// The relationship id of a <sheet>, whatever prefix the writer bound its namespace to.
QString sheet_relationship_id(const QXmlStreamAttributes& attrs) {
    // Requiring a namespace keeps a plain "id" attribute from being taken for the relationship id.
    for (const QXmlStreamAttribute& attr : attrs)
        if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
            return attr.value().toString();
    return {};
}

bool is_true(QStringView flag) {
    return flag == u"1" || flag == u"true";
}

} // namespace

WorkbookParts find_workbook_parts(const Package& package) {
    const QString workbook = workbook_part(package);
    if (!package.has(workbook))
        throw_unreadable(QStringLiteral("dosyada Excel çalışma kitabı bulunamadı."));
    const QHash<QString, Relationship> rels = read_relationships(package, workbook);

    WorkbookParts parts;
    for (const Relationship& rel : rels) {
        if (has_type(rel, u"sharedStrings"))
            parts.shared_strings = rel.target;
        else if (has_type(rel, u"styles"))
            parts.styles = rel.target;
    }
    QXmlStreamReader xml(package.read(workbook));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            parts.date1904 = is_true(xml.attributes().value("date1904"_L1));
        } else if (xml.name() == u"sheet" && parts.first_sheet.isEmpty()) {
            // An unknown id yields an empty relationship, which fails the type test, so the search
            // goes on to the next sheet.
            const Relationship rel = rels.value(sheet_relationship_id(xml.attributes()));
            if (has_type(rel, u"worksheet"))
                parts.first_sheet = rel.target;
        }
    }
    if (xml.hasError())
        throw_unreadable(damaged_structure());
    // Also catches a sheet that the workbook names but the zip does not contain.
    if (parts.first_sheet.isEmpty() || !package.has(parts.first_sheet))
        throw_unreadable(QStringLiteral("çalışma kitabında okunacak bir sayfa yok."));
    return parts;
}

} // namespace platform::xlsx
