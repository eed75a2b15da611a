#pragma once

#include "roster/student_sync_records.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The last check of a class-list synchronisation before anything is written: the figures with
// the verdict, and the file summaries, units, errors, warnings and samples of the changes. Ends
// accepted only through its apply button, which a preview that cannot be applied leaves
// disabled; the opener applies the preview itself. Writes nothing.
class StudentSyncPreviewDialog : public QDialog {
    Q_OBJECT
public:
    StudentSyncPreviewDialog(const roster::StudentSyncPreview& preview, QWidget* parent = nullptr);

    // The summary line: the verdict and the six figures.
    QString _build_summary() const;
    // The details text, lines joined by line feeds, with none at the end.
    QString _build_details() const;

    const roster::StudentSyncPreview preview;
    QLabel* summary = nullptr;
    QPushButton* apply_button = nullptr;
};
