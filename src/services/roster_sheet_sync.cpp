#include "services/roster_sheet_sync.h"

#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace services {

namespace {

const QString empty_roster_text = QStringLiteral("Dosyadan okunabilen öğrenci bulunamadı.");

// (okul_birimi, okul_no): who a student is.
using StudentKey = std::pair<QString, QString>;

struct Counters {
    qint64 created = 0;
    qint64 updated = 0;
    qint64 archived = 0;
    qint64 failed = 0;
    qint64 skipped = 0;
};

QString text_of(const QVariant& value) {
    return core::is_none(value) ? QString() : core::py_str(value);
}

bool succeeded(const QString& answer) {
    return answer.startsWith(QStringLiteral("BASARILI"));
}

bool is_blank(const QString& text) {
    return core::py_strip(text).isEmpty();
}

bool same_person(const sql::Row& student, const RosterSyncRow& row) {
    return RosterSheetSync::name_key(text_of(student[u"ad"])) == RosterSheetSync::name_key(row.ad) &&
           RosterSheetSync::name_key(text_of(student[u"soyad"])) == RosterSheetSync::name_key(row.soyad);
}

// The unit a new student of this row is added in, and so the unit the row speaks of.
QString unit_of(const RosterSyncRow& row) {
    return DatabaseManager::normalize_student_unit(DatabaseManager::infer_student_unit(row.sinif));
}

StudentKey key_of(const sql::Row& student) {
    return {text_of(student[u"okul_birimi"]), text_of(student[u"okul_no"])};
}

QString summary(const Counters& counts, qsizetype row_count, const QString& kaynak,
                const std::optional<QString>& filter) {
    QString text = QStringLiteral("V1.4 Dönem Senkronizasyonu Tamamlandı!\n");
    text += filter ? QStringLiteral("(Filtre Uygulandı: Sadece '") + *filter +
                         QStringLiteral("' sınıfı işlendi)\n\n")
                   : QStringLiteral("(Tüm Okul Güncellendi)\n\n");
    text += QStringLiteral("📥 Toplam Okunan Satır (") + kaynak + QStringLiteral("): ") +
            QString::number(row_count);
    text += QStringLiteral("\n⏭️ Filtre Dışı (Atlanan): ") + QString::number(counts.skipped);
    text += QStringLiteral("\n\n✨ Yeni Eklenen: ") + QString::number(counts.created);
    text += QStringLiteral("\n🔄 Bilgileri Güncellenen: ") + QString::number(counts.updated);
    text += QStringLiteral("\n🎓 Mezun/Ayrılan (Arşivlenen): ") + QString::number(counts.archived);
    text += QStringLiteral("\n⚠️ Hatalı İşlem: ") + QString::number(counts.failed);
    return text;
}

// One run over a roster, matched against the register as it stood when the run began.
class SyncRun {
public:
    SyncRun(DatabaseManager& db, const QList<RosterSyncRow>& rows, std::optional<QString> filter)
        : db_(db), filter_(std::move(filter)), register_(db.roster_students()) {
        for (const sql::Row& student : register_)
            holders_.insert(key_of(student), student);
        for (const RosterSyncRow& row : rows)
            if (!is_blank(row.okul_no))
                named_keys_.insert({unit_of(row), row.okul_no});
    }

    void apply(const RosterSyncRow& row) {
        if (!in_filter(row.sinif)) {
            ++counts.skipped;
            return;
        }
        if (is_blank(row.okul_no)) {
            // A row without a number names no student: an empty one is passed over, a named one is an error.
            ++(is_blank(row.ad) && is_blank(row.soyad) ? counts.skipped : counts.failed);
            return;
        }
        const QString unit = unit_of(row);
        if (const sql::Row* holder = holder_of(unit, row))
            apply_known_guarded(*holder, row);
        else
            apply_unknown(unit, row);
    }

    // Archives the active students no row named, except those who still hold a copy.
    void archive_leavers() {
        QList<qint64> leavers;
        for (const sql::Row& student : register_) {
            const qint64 id = student[u"ogrenci_id"].toLongLong();
            if (text_of(student[u"durum"]) != student_state::AKTIF || named_ids_.contains(id) ||
                !in_filter(text_of(student[u"sinif"])) || named_keys_.contains(key_of(student)))
                continue;
            leavers.append(id);
        }
        counts.archived = db_.archive_roster_leavers(leavers);
    }

    Counters counts;

private:
    bool in_filter(const QString& sinif) const {
        return !filter_ || RosterSheetSync::class_key(sinif) == *filter_;
    }

    // The register record the row's pair names; failing that, a record of the unit "Genel"
    // with the row's number and names (students recorded before units were kept).
    const sql::Row* holder_of(const QString& unit, const RosterSyncRow& row) const {
        auto found = holders_.constFind({unit, row.okul_no});
        if (found != holders_.cend())
            return &*found;
        if (unit == DatabaseManager::DEFAULT_STUDENT_UNIT)
            return nullptr;
        found = holders_.constFind({DatabaseManager::DEFAULT_STUDENT_UNIT, row.okul_no});
        return found != holders_.cend() && same_person(*found, row) ? &*found : nullptr;
    }

    void apply_known_guarded(const sql::Row& holder, const RosterSyncRow& row) {
        try {
            apply_known(holder, row);
        } catch (const std::exception& e) {
            // The row's own failure: what it committed before stays, the run goes on.
            core::print_line(QStringLiteral("Öğrenci satırı işlenemedi: ") + core::error_text(e));
            ++counts.failed;
        }
    }

    void apply_known(const sql::Row& holder, const RosterSyncRow& row) {
        const qint64 id = holder[u"ogrenci_id"].toLongLong();
        if (!same_person(holder, row)) {
            // The number has passed to someone else: the holder keeps his record under a retired number.
            db_.retire_student_number(id);
            add(row);
            return;
        }
        named_ids_.insert(id);
        update_and_reactivate(id, row, text_of(holder[u"veli_telefon"]));
    }

    void apply_unknown(const QString& unit, const RosterSyncRow& row) {
        for (const sql::Row& graduate : db_.find_retired_students(unit, row.okul_no)) {
            if (!same_person(graduate, row))
                continue;
            const qint64 id = graduate[u"ogrenci_id"].toLongLong();
            named_ids_.insert(id);
            // A row without a phone keeps the one on record.
            const QString phone =
                is_blank(row.veli_telefon) ? text_of(graduate[u"veli_telefon"]) : row.veli_telefon;
            update_and_reactivate(id, row, phone);
            return;
        }
        add(row);
    }

    // A refused update is an error and leaves the record as it was, archived or not.
    void update_and_reactivate(qint64 id, const RosterSyncRow& row, const QString& phone) {
        if (!succeeded(db_.update_student(id, row.okul_no, row.ad, row.soyad, row.sinif, phone))) {
            ++counts.failed;
            return;
        }
        db_.reactivate_student(id);
        ++counts.updated;
    }

    void add(const RosterSyncRow& row) {
        ++(succeeded(db_.add_student(row.okul_no, row.ad, row.soyad, row.sinif)) ? counts.created
                                                                                 : counts.failed);
    }

    DatabaseManager& db_;
    const std::optional<QString> filter_;
    const sql::Rows register_;
    QHash<StudentKey, sql::Row> holders_;
    // The pairs the roster names, and the records it named by the "Genel" fallback or updated.
    QSet<StudentKey> named_keys_;
    QSet<qint64> named_ids_;
};

} // namespace

ServiceResult RosterSheetSync::run(const QList<RosterSyncRow>& rows, const QString& kaynak,
                                   const std::optional<QString>& sinif_filtresi,
                                   const RosterSyncProgress& progress) {
    if (rows.isEmpty())
        return ServiceResult(false, empty_roster_text, result_code::EMPTY_ROSTER);
    const std::optional<QString> filter =
        sinif_filtresi && !sinif_filtresi->isEmpty() ? sinif_filtresi : std::nullopt;
    progress.begin(rows.size() + 1);

    auto unit = db_.begin_durable_unit();
    SyncRun sync(db_, rows, filter);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        progress.row(i);
        sync.apply(rows[i]);
    }
    progress.archiving();
    sync.archive_leavers();
    unit.finish();

    const Counters& counts = sync.counts;
    return ServiceResult(true, summary(counts, rows.size(), kaynak, filter), result_code::OK,
                         {{extra_key::CREATED, counts.created},
                          {extra_key::UPDATED, counts.updated},
                          {extra_key::ARCHIVED, counts.archived},
                          {extra_key::FAILED_ROWS, counts.failed},
                          {extra_key::SKIPPED_ROWS, counts.skipped}});
}

QString RosterSheetSync::name_key(const QString& value) {
    QString text = value;
    text.replace(u'i', QChar(0x0130)).replace(QChar(0x0131), u'I');
    return core::py_strip(text.toUpper());
}

QString RosterSheetSync::class_key(const QString& value) {
    return core::py_strip(value).toUpper();
}

} // namespace services
