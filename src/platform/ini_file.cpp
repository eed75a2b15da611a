/*
 * Turns INI text into per-section key maps and expands percent references when a value is read.
 * Parsing goes line by line through read_line, which skips a line, adds it to the open entry, or
 * hands it to start_section or add_entry; these share the current section, current key and indent,
 * so lines must come in file order. Reading goes from get through find_raw to interpolate and
 * substitute, which call each other for nested references and charge one common budget.
 */
#include "platform/ini_file.h"

#include "core/app_error.h"
#include "core/text_rules.h"

#include <algorithm>

namespace {

const QString default_section = QStringLiteral("DEFAULT");
// get starts at depth 1 and the check is "greater than", so depth 10 still expands and depth 11
// throws. This also ends a key that refers to itself.
constexpr int max_interpolation_depth = 10;

QString quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

// The lines of the text, each keeping its end ("\n", "\r\n" or "\r").
QStringList split_keeping_ends(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        // Takes "\r\n" as one end, or the pair would count as two lines and shift every later
        // index.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines << text.mid(start, i + 1 - start);
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

int indent_of(const QString& line) {
    int i = 0;
    while (i < line.size() && core::is_py_space(line[i].unicode()))
        ++i;
    return i;
}

// `[name]` with at least one character between the first `[` and the last `]`.
std::optional<QString> section_header(const QString& value) {
    // The last bracket closes the name, so "[a]b] x" names the section "a]b" and the rest is
    // dropped. A missing bracket gives -1 and "[]" gives 1, both below 2.
    const qsizetype close = value.lastIndexOf(u']');
    if (!value.startsWith(u'[') || close < 2)
        return std::nullopt;
    return value.mid(1, close - 1);
}

} // namespace

IniFile IniFile::parse(const QString& text, const QString& source_name) {
    IniFile file;
    file.source_ = source_name;
    file.lines_ = split_keeping_ends(text);
    for (int i = 0; i < file.lines_.size(); ++i)
        file.read_line(i);
    // The pointer aims into this object's own maps and has no use once the last line is read.
    file.current_ = nullptr;
    return file;
}

QString IniFile::where(int index) const {
    return QStringLiteral("While reading from ") + quoted(source_) + QStringLiteral(" [line ") +
           QString::number(index + 1).rightJustified(2) + QStringLiteral("]: ");
}

void IniFile::read_line(int index) {
    const QString& line = lines_[index];
    const QString value = core::py_strip(line);
    // Tested before the continuation rule, so a comment line inside a multi-line value neither
    // joins nor ends it. A mark after other text stays part of the value.
    if (value.startsWith(u'#') || value.startsWith(u';'))
        return;
    // A blank line may lie inside a value, so it is kept for now; find_raw cuts those left at the
    // end.
    if (value.isEmpty()) {
        if (current_ && !current_key_.isEmpty()) {
            Entry& entry = (*current_)[current_key_];
            entry.value_lines << QString();
            entry.line_indexes << index;
        }
        return;
    }
    const int indent = indent_of(line);
    // The comparison is with the line that opened the entry, not the line above: after an entry at
    // indent 0, lines at 4 and then 2 both continue it, even if they look like a header or an
    // entry.
    if (current_ && !current_key_.isEmpty() && indent > indent_level_) {
        Entry& entry = (*current_)[current_key_];
        entry.value_lines << value;
        entry.line_indexes << index;
        return;
    }
    indent_level_ = indent;
    if (const auto name = section_header(value))
        start_section(index, *name);
    else if (!current_)
        throw core::ValueError(QStringLiteral("File contains no section headers.\nfile: ") + quoted(source_) +
                               QStringLiteral(", line: ") + QString::number(index + 1) + u'\n' +
                               quoted(line));
    else
        add_entry(index, value);
}

void IniFile::start_section(int index, const QString& name) {
    // Without this, a blank or indented line right after the header would create the previous
    // section's key in the new one.
    current_key_.clear();
    current_name_ = name;
    // DEFAULT returns before the duplicate check, so it may appear several times and its entries
    // gather in one map.
    if (name == default_section) {
        current_ = &defaults_;
        return;
    }
    if (sections_.contains(name))
        throw core::ValueError(where(index) + QStringLiteral("section ") + quoted(name) +
                               QStringLiteral(" already exists"));
    // The subscript creates the section at once, so has_section finds it even when it has no
    // entries.
    current_ = &sections_[name];
}

void IniFile::add_entry(int index, const QString& line_text) {
    // The first delimiter of either kind splits the line: "a:b=c" gives key "a" and value "b=c".
    const auto at =
        std::find_if(line_text.cbegin(), line_text.cend(), [](QChar c) { return c == u'=' || c == u':'; });
    const qsizetype delimiter = at == line_text.cend() ? -1 : at - line_text.cbegin();
    const QString option = delimiter < 0 ? QString() : core::py_strip(line_text.left(delimiter));
    // Catches both a line without a delimiter and one with nothing before it, such as "= x".
    if (option.isEmpty())
        throw core::ValueError(QStringLiteral("Source contains parsing errors: ") + quoted(source_) +
                               QStringLiteral("\n\t[line ") + QString::number(index + 1).rightJustified(2) +
                               QStringLiteral("]: ") + quoted(lines_[index]));
    const QString key = option.toLower();
    if (current_->contains(key))
        throw core::ValueError(where(index) + QStringLiteral("option ") + quoted(key) +
                               QStringLiteral(" in section ") + quoted(current_name_) +
                               QStringLiteral(" already exists"));
    (*current_)[key] = Entry{{core::py_strip(line_text.mid(delimiter + 1))}, {index}};
    current_key_ = key;
}

bool IniFile::has_section(const QString& section) const {
    return sections_.contains(section);
}

// Expects the key in lower case, as add_entry stores it. The section's own entry wins over
// DEFAULT; an unknown section counts as empty, so DEFAULT can still answer. A key with an empty
// value gives an empty string, not nullopt.
std::optional<QString> IniFile::find_raw(const QString& section, const QString& key) const {
    static const Section none;
    const auto own = sections_.constFind(section);
    for (const Section* place : {own == sections_.cend() ? &none : &own.value(), &defaults_}) {
        const auto found = place->constFind(key);
        if (found != place->cend()) {
            QString joined = found->value_lines.join(u'\n');
            while (!joined.isEmpty() && core::is_py_space(joined.back().unicode()))
                joined.chop(1);
            return joined;
        }
    }
    return std::nullopt;
}

std::optional<QString> IniFile::get(const QString& section, const QString& key) const {
    const QString name = key.toLower();
    const auto raw = find_raw(section, name);
    if (!raw)
        return std::nullopt;
    // Holds references to the section, name and raw text, which must outlive the expansion; here
    // all of them last until get returns.
    Expansion expansion{section, name, *raw, max_expanded_size};
    QString value;
    interpolate(expansion, *raw, 1, value);
    return value;
}

void IniFile::interpolate(Expansion& expansion, const QString& text, int depth, QString& out) const {
    if (depth > max_interpolation_depth)
        throw core::ValueError(QStringLiteral("Recursion limit exceeded in value substitution: option ") +
                               quoted(expansion.key) + QStringLiteral(" in section ") +
                               quoted(expansion.section) +
                               QStringLiteral(" contains an interpolation key which cannot be substituted in "
                                              "10 steps. Raw value: ") +
                               quoted(expansion.raw));
    // The whole text is charged before it is walked, reference marks included, and again each time
    // it is referred to.
    spend(expansion, text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype percent = text.indexOf(u'%', at);
        if (percent < 0) {
            out += QStringView(text).mid(at);
            return;
        }
        out += QStringView(text).mid(at, percent - at);
        // A "%" at the very end yields a null character here and so falls to the error branch.
        const QChar next = percent + 1 < text.size() ? text[percent + 1] : QChar();
        if (next == u'%') {
            out += u'%';
            at = percent + 2;
        } else if (next == u'(') {
            at = substitute(expansion, text, percent, depth, out);
        } else {
            throw core::ValueError(QStringLiteral("'%' must be followed by '%' or '(', found: ") +
                                   quoted(text.mid(percent)));
        }
    }
}

qsizetype IniFile::substitute(Expansion& expansion, const QString& text, qsizetype percent, int depth,
                              QString& out) const {
    const qsizetype close = text.indexOf(u')', percent + 2);
    // The first test covers both a missing ")" (-1) and the empty name "%()s".
    if (close <= percent + 2 || close + 1 >= text.size() || text[close + 1] != u's')
        throw core::ValueError(QStringLiteral("bad interpolation variable reference ") +
                               quoted(text.mid(percent)));
    const QString reference = text.mid(percent + 2, close - percent - 2).toLower();
    // Looks in the section being read, even when the text came from DEFAULT, so a section can
    // override a key that a default value refers to.
    const auto value = find_raw(expansion.section, reference);
    if (!value)
        throw core::ValueError(QStringLiteral("Bad value substitution: option ") + quoted(expansion.key) +
                               QStringLiteral(" in section ") + quoted(expansion.section) +
                               QStringLiteral(" contains an interpolation key ") + quoted(reference) +
                               QStringLiteral(" which is not a valid option name. Raw value: ") +
                               quoted(expansion.raw));
    // interpolate charges the text itself, so only the plain branch calls spend. Plain values add
    // no depth.
    if (value->contains(u'%')) {
        interpolate(expansion, *value, depth + 1, out);
    } else {
        spend(expansion, value->size());
        out += *value;
    }
    // Continues after the "s": in "%(dir)s/x" the ")" is at 5, so the answer is 7, the slash.
    return close + 2;
}

// Checks before subtracting, so the budget never goes negative and a charge equal to what is left
// still passes.
void IniFile::spend(Expansion& expansion, qsizetype characters) {
    if (characters > expansion.budget)
        throw core::ValueError(
            QStringLiteral("Ayar değeri çok uzun: [%1] bölümündeki '%2' ayarı, başvuruları "
                           "açılınca %3 karakteri aşıyor.")
                .arg(expansion.section, expansion.key, QString::number(max_expanded_size)));
    expansion.budget -= characters;
}

// Indexes count from 0 and come from DEFAULT first, then from the sections in name order, so they
// need not ascend. Blank lines after an entry are included.
QList<int> IniFile::entry_lines(const QString& key) const {
    QList<int> indexes;
    const QString name = key.toLower();
    if (const auto found = defaults_.constFind(name); found != defaults_.cend())
        indexes += found->line_indexes;
    for (const Section& section : sections_)
        if (const auto found = section.constFind(name); found != section.cend())
            indexes += found->line_indexes;
    return indexes;
}
