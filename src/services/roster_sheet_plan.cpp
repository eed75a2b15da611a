#include "services/roster_sheet_plan.h"

#include "core/domain_words.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace services {

namespace {

// (okul_birimi, okul_no): who a student is.
using Slot = std::pair<QString, QString>;

bool is_blank(const QString& text) {
    return core::py_strip(text).isEmpty();
}

QString stored_form(const QString& text) {
    return core::turkish_upper(core::py_strip(text));
}

QString full_name(const QString& ad, const QString& soyad) {
    return stored_form(ad + u' ' + soyad);
}

// "1234 (Lise)": a number as the librarian finds it in the register.
QString number_in_unit(const Slot& slot) {
    return slot.second + QStringLiteral(" (") + slot.first + u')';
}

bool same_person(const RosterSheetStudent& student, const RosterSyncRow& row) {
    return core::name_match_key(student.ad) == core::name_match_key(row.ad) &&
           core::name_match_key(student.soyad) == core::name_match_key(row.soyad);
}

bool is_active(const RosterSheetStudent& student) {
    return student.durum != student_state::ARSIV;
}

// The number a retired record carried: its number without the ending "-MEZUN<id>" or
// "-MEZUN-<id>" of its own id; nullopt for a record whose number was never retired.
std::optional<QString> retired_number(const RosterSheetStudent& student) {
    const QString id = QString::number(student.ogrenci_id);
    for (const QString& ending : QStringList{QStringLiteral("-MEZUN") + id, QStringLiteral("-MEZUN-") + id})
        if (student.okul_no.endsWith(ending))
            return student.okul_no.chopped(ending.size());
    return std::nullopt;
}

// A row while it is planned: the student it names (an index of the register), or none.
struct RowState {
    Slot slot;
    qsizetype student = -1;
    qsizetype displaced = -1; // the holder whose number the row takes
    bool pending = false;     // neither skipped nor failed
};

class PlanBuilder {
public:
    PlanBuilder(const QList<RosterSheetStudent>& register_read, const QList<RosterSyncRow>& rows,
                std::optional<QString> filter)
        : register_(register_read), rows_(rows) {
        plan_.register_read = register_read;
        plan_.filter = std::move(filter);
        for (qsizetype i = 0; i < register_.size(); ++i) {
            const RosterSheetStudent& student = register_[i];
            by_slot_.insert({student.okul_birimi, student.okul_no}, i);
            by_number_[student.okul_no] << i;
            if (const std::optional<QString> number = retired_number(student))
                by_retired_number_[*number] << i;
        }
    }

    RosterSheetPlan build() {
        states_.resize(rows_.size());
        plan_.rows.resize(rows_.size());
        for (qsizetype r = 0; r < rows_.size(); ++r)
            first_look(r);
        fail_repeated_slots();
        claim([this](qsizetype r) { return holder_of(r); });
        claim([this](qsizetype r) { return namesake_elsewhere(r); });
        claim([this](qsizetype r) { return returning_graduate(r); });
        settle_slots();
        for (qsizetype r = 0; r < rows_.size(); ++r)
            if (states_[r].pending)
                plan_row(r);
        sort_out_the_rest();
        return plan_;
    }

private:
    bool in_filter(const QString& sinif) const {
        return !plan_.filter || core::class_match_key(sinif) == core::class_match_key(*plan_.filter);
    }

    void first_look(qsizetype r) {
        const RosterSyncRow& row = rows_[r];
        if (!in_filter(row.sinif))
            return; // skipped
        if (is_blank(row.okul_no)) {
            // A row without a number names nobody: an empty one is passed over, a named one is an error.
            if (!is_blank(row.ad) || !is_blank(row.soyad))
                fail(r, QStringLiteral("Okul numarası boş: ") + full_name(row.ad, row.soyad) + u'.');
            return;
        }
        const QString unit =
            DatabaseManager::normalize_student_unit(DatabaseManager::infer_student_unit(row.sinif));
        states_[r] = {{unit, row.okul_no}, -1, -1, true};
    }

    // Two rows of one unit and number cannot both be the student: neither is applied, and the
    // number's holder stays as he is.
    void fail_repeated_slots() {
        QHash<Slot, QList<qsizetype>> rows_of_slot;
        QList<Slot> order;
        for (qsizetype r = 0; r < rows_.size(); ++r) {
            if (!states_[r].pending)
                continue;
            if (!rows_of_slot.contains(states_[r].slot))
                order << states_[r].slot;
            rows_of_slot[states_[r].slot] << r;
        }
        for (const Slot& slot : order) {
            const QList<qsizetype>& repeated = rows_of_slot.value(slot);
            if (repeated.size() < 2)
                continue;
            for (const qsizetype r : repeated)
                states_[r].pending = false;
            for (const qsizetype r : repeated)
                plan_.rows[r].action = RosterRowAction::failed;
            plan_.errors << QStringLiteral("Okul numarası dosyada %1 satırda: %2.")
                                .arg(repeated.size())
                                .arg(number_in_unit(slot));
            if (const qsizetype holder = by_slot_.value(slot, -1); holder >= 0)
                locked_.insert(holder);
        }
    }

    // One pass over the pending rows not yet matched, each taking the student `find` names.
    template <typename Find> void claim(Find find) {
        for (qsizetype r = 0; r < rows_.size(); ++r) {
            if (!states_[r].pending || states_[r].student >= 0)
                continue;
            const qsizetype student = find(r);
            if (student >= 0) {
                states_[r].student = student;
                claimed_.insert(student, r);
            }
        }
    }

    bool free_to_claim(qsizetype student) const {
        return !claimed_.contains(student) && !locked_.contains(student);
    }

    qsizetype holder_of(qsizetype r) const {
        const qsizetype holder = by_slot_.value(states_[r].slot, -1);
        return holder >= 0 && free_to_claim(holder) && same_person(register_[holder], rows_[r]) ? holder : -1;
    }

    // The student of the row's number and names in another unit (an active one first): the same
    // pupil, who has moved on, say from the middle school to the high school.
    qsizetype namesake_elsewhere(qsizetype r) const {
        qsizetype found = -1;
        for (const qsizetype i : by_number_.value(rows_[r].okul_no)) {
            const RosterSheetStudent& student = register_[i];
            if (student.okul_birimi == states_[r].slot.first || !free_to_claim(i) ||
                !same_person(student, rows_[r]))
                continue;
            if (is_active(student))
                return i;
            if (found < 0)
                found = i;
        }
        return found;
    }

    // An archived record whose retired number was the row's, in any unit, with the row's names.
    qsizetype returning_graduate(qsizetype r) const {
        for (const qsizetype i : by_retired_number_.value(rows_[r].okul_no))
            if (!is_active(register_[i]) && free_to_claim(i) && same_person(register_[i], rows_[r]))
                return i;
        return -1;
    }

    // Each row that needs its unit and number free takes them from their holder, unless the holder
    // must stay; a failed row may free a student another row counted on, so this runs until
    // nothing changes.
    void settle_slots() {
        bool settled = false;
        while (!settled) {
            settled = true;
            displaced_.clear();
            for (qsizetype r = 0; r < rows_.size() && settled; ++r) {
                RowState& state = states_[r];
                state.displaced = -1;
                if (!state.pending)
                    continue;
                const qsizetype holder = by_slot_.value(state.slot, -1);
                if (holder < 0 || holder == state.student || claimed_.contains(holder))
                    continue;
                if (register_[holder].korunan || locked_.contains(holder)) {
                    refuse_for_holder(r, holder);
                    settled = false;
                } else {
                    state.displaced = holder;
                    displaced_.insert(holder);
                }
            }
        }
    }

    void refuse_for_holder(qsizetype r, qsizetype holder) {
        const RosterSheetStudent& keeper = register_[holder];
        const QString why = keeper.korunan ? QStringLiteral(" kitabı veya borcu olan ") : QStringLiteral(" ");
        fail(r, QStringLiteral("Okul numarası ") + number_in_unit(states_[r].slot) + why +
                    full_name(keeper.ad, keeper.soyad) + QStringLiteral(" öğrencisinde kalıyor; ") +
                    full_name(rows_[r].ad, rows_[r].soyad) + QStringLiteral(" satırı uygulanmadı."));
        locked_.insert(holder);
        if (keeper.korunan)
            kept_ids_.insert(holder);
    }

    // The row is not applied; a student it had taken stays as he is.
    void fail(qsizetype r, const QString& error) {
        RowState& state = states_[r];
        if (state.student >= 0) {
            claimed_.remove(state.student);
            locked_.insert(state.student);
            state.student = -1;
        }
        state.pending = false;
        plan_.rows[r].action = RosterRowAction::failed;
        plan_.errors << error;
    }

    void plan_row(qsizetype r) {
        const RowState& state = states_[r];
        const RosterSyncRow& row = rows_[r];
        PlannedRosterRow& planned = plan_.rows[r];
        if (state.displaced >= 0)
            plan_.retired << register_[state.displaced];
        if (state.student < 0) {
            planned.action = RosterRowAction::create;
            planned.values = {row.okul_no, state.slot.first, stored_form(row.ad), stored_form(row.soyad),
                              stored_form(row.sinif)};
            return;
        }
        const RosterSheetStudent& student = register_[state.student];
        planned.action = RosterRowAction::update;
        planned.ogrenci_id = student.ogrenci_id;
        // The names are the same names; a class written another way ("9-A", "9/A") is the same class.
        const bool same_class = core::class_match_key(student.sinif) == core::class_match_key(row.sinif);
        planned.values = {row.okul_no, state.slot.first, student.ad, student.soyad,
                          same_class ? student.sinif : stored_form(row.sinif)};
        // A returning graduate takes the row's phone when it gives one; the others keep theirs.
        const bool returning = student.okul_no != row.okul_no;
        planned.veli_telefon =
            returning && !is_blank(row.veli_telefon) ? QVariant(row.veli_telefon) : student.veli_telefon;
        const Slot own_slot{student.okul_birimi, student.okul_no};
        if (own_slot != state.slot)
            plan_.released << student.ogrenci_id;
        planned.changes = own_slot != state.slot || !same_class || !is_active(student) ||
                          planned.veli_telefon != student.veli_telefon;
    }

    void sort_out_the_rest() {
        for (qsizetype i = 0; i < register_.size(); ++i) {
            const RosterSheetStudent& student = register_[i];
            if (!is_active(student) || !in_filter(student.sinif))
                continue;
            ++plan_.active_count;
            if (claimed_.contains(i) || displaced_.contains(i) || locked_.contains(i))
                continue;
            if (student.korunan)
                kept_ids_.insert(i);
            else
                plan_.to_archive << student;
        }
        QList<qsizetype> kept(kept_ids_.cbegin(), kept_ids_.cend());
        std::sort(kept.begin(), kept.end());
        for (const qsizetype i : kept)
            plan_.kept << register_[i];
    }

    const QList<RosterSheetStudent>& register_;
    const QList<RosterSyncRow>& rows_;
    RosterSheetPlan plan_;
    QHash<Slot, qsizetype> by_slot_;
    QHash<QString, QList<qsizetype>> by_number_;
    QHash<QString, QList<qsizetype>> by_retired_number_;
    QList<RowState> states_;
    QHash<qsizetype, qsizetype> claimed_; // student → the row that names him
    QSet<qsizetype> displaced_;           // holders whose number a row takes
    QSet<qsizetype> locked_;              // students no row may take, retire or archive
    QSet<qsizetype> kept_ids_;
};

} // namespace

qint64 RosterSheetPlan::count(RosterRowAction action) const {
    return std::count_if(rows.cbegin(), rows.cend(),
                         [&](const PlannedRosterRow& row) { return row.action == action; });
}

bool RosterSheetPlan::archives_most() const {
    const qint64 leaving =
        to_archive.size() + std::count_if(retired.cbegin(), retired.cend(),
                                          [](const auto& s) { return s.durum != student_state::ARSIV; });
    return 2 * leaving > active_count;
}

RosterSheetPlan plan_roster_sheet(const QList<RosterSheetStudent>& register_read,
                                  const QList<RosterSyncRow>& rows, const std::optional<QString>& filter) {
    return PlanBuilder(register_read, rows, filter).build();
}

} // namespace services
