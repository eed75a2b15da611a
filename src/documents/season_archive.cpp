/*
 * Saves leaderboard rows as an .xlsx workbook under a name that no file holds yet. write turns
 * each row into five cells, picks the free path and passes both to the workbook writer. It does
 * not call make_folder, so a caller whose folder may be missing has to do that first.
 */
#include "documents/season_archive.h"

#include "platform/xlsx_writer.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace season_archive {

namespace {

const QString name_ending = QStringLiteral("_Sezon_Liderlik_Tablosu");

QString first_free_path(const QDir& folder, const QString& label) {
    QString path = folder.filePath(label + name_ending + QStringLiteral(".xlsx"));
    // Counting starts at 2 because the first archive carries no number: a second one for the same
    // label ends in "_Tablosu_2.xlsx".
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = folder.filePath(label + name_ending + QStringLiteral("_%1.xlsx").arg(copy));
    return path;
}

// A stored value as a text cell (a number stored in a text column stays text), null as empty.
QVariant text_cell(const QVariant& value) {
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

QVariant number_cell(const QVariant& value) {
    return value.isNull() ? QVariant() : QVariant(value.toDouble());
}

} // namespace

QString season_label(const QDate& day) {
    return QStringLiteral("%1-%2").arg(day.year()).arg(day.year() + 1);
}

void make_folder(const QString& folder) {
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw std::runtime_error(
            QString(QStringLiteral("Klasör oluşturulamadı: ") + QDir::toNativeSeparators(folder))
                .toStdString());
}

QString write(const QString& folder, const QString& label, const sql::Rows& rows) {
    QList<QVariantList> cells;
    cells.reserve(rows.size());
    // The cells must keep the order of the headings passed to write_workbook below; a column moved
    // in one place has to move in the other.
    for (const sql::Row& row : rows)
        cells.append(
            QVariantList{QString(row[u"ad"].toString() + QLatin1Char(' ') + row[u"soyad"].toString()),
                         text_cell(row[u"sinif"]), number_cell(row[u"okunan_kitap_sayisi"]),
                         number_cell(row[u"xp"]), text_cell(row[u"rozetler"])});
    const QString path = first_free_path(QDir(folder), label);
    platform::xlsx::write_workbook(
        path, {{QStringLiteral("Sheet1"),
                {QStringLiteral("Öğrenci Adı"), QStringLiteral("Sınıf"), QStringLiteral("Okunan Kitap"),
                 QStringLiteral("Deneyim (XP)"), QStringLiteral("Kazanılan Rozetler")},
                cells,
                platform::xlsx::HeaderStyle::bold_bordered}});
    return path;
}

} // namespace season_archive
