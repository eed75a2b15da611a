// The choice among active students who share one school number (one per school unit).
#include "app/loans/student_selection_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

std::optional<qint64> AnaPencere::_belirsiz_ogrenciyi_sec(const ServiceResult& result) {
    if (result.code != result_code::STUDENT_AMBIGUOUS)
        return std::nullopt;
    const auto candidates = result.extra.value(extra_key::CANDIDATES).value<sql::Rows>();
    StudentSelectionDialog dialog(candidates, this);
    if (prompter().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selected_student_id;
}
