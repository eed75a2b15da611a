#pragma once

#include "app/shell/prompter.h"

#include <QDialog>
#include <QList>

#include <functional>

namespace test {

// Answers every box and dialog at once, as the test says, and records what was shown.
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString kind; // "critical", "warning", "information", "question" or "dialog"
        QString title;
        QString text;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    };

    QList<Shown> shown;
    // Answers to the questions, in order; an exhausted list answers Escape's No.
    QList<QMessageBox::StandardButton> answers;
    // The answer to every save-file question ("" for a cancel); each question is recorded as
    // kind "save", its caption and the proposed name.
    QString save_path;
    // Runs each dialog instead of its modal loop; answers rejected when not set.
    std::function<int(QDialog&)> on_dialog;

    QStringList titles() const {
        QStringList list;
        for (const Shown& s : shown)
            list << s.title;
        return list;
    }

    void critical(QWidget*, const QString& title, const QString& text) override {
        shown << Shown{QStringLiteral("critical"), title, text};
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        shown << Shown{QStringLiteral("warning"), title, text};
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        shown << Shown{QStringLiteral("information"), title, text};
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton default_button) override {
        shown << Shown{QStringLiteral("question"), title, text, default_button};
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
    // The paths the file dialogs answer, in turn; the empty text (cancelled) once they run out.
    QStringList file_answers;
    QString open_file_name(QWidget*, const QString& title, const QString&, const QString& filter) override {
        shown << Shown{QStringLiteral("file"), title, filter};
        return file_answers.isEmpty() ? QString() : file_answers.takeFirst();
    }
    // The files each multiple-file dialog answers, in turn; none (cancelled) once they run out.
    QList<QStringList> files_answers;
    QStringList open_file_names(QWidget*, const QString& title, const QString&,
                                const QString& filter) override {
        shown << Shown{QStringLiteral("files"), title, filter};
        return files_answers.isEmpty() ? QStringList() : files_answers.takeFirst();
    }
    int exec(QDialog& dialog) override {
        shown << Shown{QStringLiteral("dialog"), dialog.windowTitle(), QString()};
        if (!on_dialog)
            return QDialog::Rejected;
        return on_dialog(dialog);
    }
    QString save_file_name(QWidget*, const QString& caption, const QString& proposed,
                           const QString&) override {
        shown << Shown{QStringLiteral("save"), caption, proposed};
        return save_path;
    }

    // Answered from `answers` as the questions are; recorded as kind "warning_question".
    QMessageBox::StandardButton warning_question(QWidget*, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons,
                                                 QMessageBox::StandardButton default_button) override {
        shown << Shown{QStringLiteral("warning_question"), title, text, default_button};
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
};

} // namespace test
