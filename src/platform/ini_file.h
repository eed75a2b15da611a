#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A settings file in the usual INI syntax, read with the rules of the earlier program versions
// that wrote it:
// - `[name]` starts a section (names match with their letter case); `key = value` or
//   `key: value` is an entry (keys match in any letter case); blanks around keys and values go;
// - lines whose first non-blank character is `#` or `;` and empty lines are skipped; an
//   indented line continues the value above it (joined with a line break);
// - an entry before the first section, a section or key given twice, and any other line are
//   errors; section `DEFAULT` gives its entries to every other section that lacks them;
// - when a value is read, `%%` stands for `%` and `%(key)s` for the value of another key of
//   the same section; any other `%`, and a reference to a missing key, is an error; so is a
//   value whose references would walk more than max_expanded_size characters.
// Every error is thrown as core::ValueError with its text.
class IniFile {
public:
    static constexpr qsizetype max_expanded_size = qsizetype(1) << 20;

    static IniFile parse(const QString& text, const QString& source_name);

    // Whether the section is in the file (`DEFAULT` never counts as one).
    bool has_section(const QString& section) const;
    // The value of the key in the section, with its `%` references replaced; nothing when the
    // section lacks the key.
    std::optional<QString> get(const QString& section, const QString& key) const;

    // The file's lines, each with its line end, and the indexes of the lines that make up the
    // entries of that key (the entry and its continuation lines) in any section.
    const QStringList& lines() const { return lines_; }
    QList<int> entry_lines(const QString& key) const;

private:
    struct Entry {
        QStringList value_lines;
        QList<int> line_indexes;
    };
    using Section = QMap<QString, Entry>;

    void read_line(int index);
    void start_section(int index, const QString& name);
    void add_entry(int index, const QString& line_text);
    std::optional<QString> find_raw(const QString& section, const QString& key) const;
    // One value being read: every text its references walk through is charged to the budget, so
    // the work and the result stay within max_expanded_size however the references nest.
    struct Expansion {
        const QString& section;
        const QString& key;
        const QString& raw;
        qsizetype budget;
    };
    void interpolate(Expansion& expansion, const QString& text, int depth, QString& out) const;
    qsizetype substitute(Expansion& expansion, const QString& text, qsizetype percent, int depth,
                         QString& out) const;
    static void spend(Expansion& expansion, qsizetype characters);
    QString where(int index) const;

    QString source_;
    QStringList lines_;
    QMap<QString, Section> sections_;
    Section defaults_;
    Section* current_ = nullptr;
    QString current_name_;
    QString current_key_;
    int indent_level_ = 0;
};
