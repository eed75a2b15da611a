// The reading game's leaderboard: the season's top 50 readers.
#include "app/shell/ana_pencere.h"
#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableWidgetItem>

#include <array>

namespace {

// This is the most rows the database is asked for; the table gets one row per reader returned, so
// a shorter result gives a shorter table.
constexpr int leaderboard_size = 50;

// Gold, silver and bronze for the first three ranks; the rest keep the table's colour.
const std::array<QColor, 3> podium_colours{
    QColor(QStringLiteral("#f1c40f")), QColor(QStringLiteral("#95a5a6")), QColor(QStringLiteral("#cd7f32"))};

// The item has no owner until setItem places it in a table, which then deletes it.
QTableWidgetItem* centred_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// The array order is the table's column order. `position` counts from zero: 0 gives "#1" in gold,
// 2 gives "#3" in bronze, and 3 gives "#4" with no colour set.
std::array<QTableWidgetItem*, 6> leaderboard_cells(const sql::Row& row, int position) {
    auto* rank = centred_item(QStringLiteral("#%1").arg(position + 1));
    rank->setFont(QFont(QStringLiteral("Segoe UI"), 12, QFont::Bold));
    // The bound keeps the index inside the three colours.
    if (position < static_cast<int>(podium_colours.size()))
        rank->setForeground(QBrush(podium_colours[position]));
    auto* xp = centred_item(QString::number(row[u"xp"].toLongLong()) + QStringLiteral(" XP"));
    xp->setFont(QFont(QStringLiteral("Segoe UI"), 11, QFont::Bold));
    xp->setForeground(QBrush(QColor(QStringLiteral("#27ae60"))));
    return {rank,
            new QTableWidgetItem(row[u"ad"].toString() + QLatin1Char(' ') + row[u"soyad"].toString()),
            centred_item(row[u"sinif"].toString()),
            centred_item(QString::number(row[u"okunan_kitap_sayisi"].toLongLong())),
            xp,
            new QTableWidgetItem(row[u"rozetler"].toString())};
}

} // namespace

void AnaPencere::islem_liderlik_guncelle() {
    try {
        // The rows are read before the table is cleared, so a read that throws leaves the old
        // ranking on show.
        const sql::Rows rows = db.get_liderlik_tablosu(leaderboard_size);
        liderlik_tablo->setRowCount(0);
        for (int position = 0; position < rows.size(); ++position) {
            liderlik_tablo->insertRow(position);
            const auto cells = leaderboard_cells(rows[position], position);
            for (int column = 0; column < static_cast<int>(cells.size()); ++column)
                liderlik_tablo->setItem(position, column, cells[column]);
        }
    } catch (const std::exception& e) {
        // A failure is printed and goes no further, so a caller such as islem_sezonu_sifirla
        // carries on normally.
        core::print_line(QStringLiteral("Liderlik tablosu güncelleme hatası: ") + core::error_text(e));
    }
}
