#pragma once

#include <QDialog>

class QPlainTextEdit;

// The user guide and about text, read from the help file among the program's resources (else
// beside the executable) and shown read-only but walkable with the arrow keys.
class YardimDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString FILE_NAME = QStringLiteral("Orvane_Yardim_ve_Hakkinda.txt");

    explicit YardimDialog(QWidget* parent = nullptr);

    // Fills text_area with the help text, or with a message when the file is missing or
    // unreadable. Never throws.
    void yukle_metin();

    QPlainTextEdit* text_area = nullptr;
};
