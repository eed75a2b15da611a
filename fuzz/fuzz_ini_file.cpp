// The settings-file reader: any text is read or refused with core::ValueError, never otherwise;
// the lines it keeps are the whole text, and every value of every name the text holds is read or
// refused the same way.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "core/text_rules.h"
#include "platform/ini_file.h"

#include <QSet>

#include <optional>

namespace {

// The names a line may give: a section's between brackets, a key's before its delimiter.
void collect_names(const QString& line, QSet<QString>& sections, QSet<QString>& keys) {
    const QString text = core::py_strip(line);
    const qsizetype close = text.lastIndexOf(u']');
    if (text.startsWith(u'[') && close > 1)
        sections << text.mid(1, close - 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'=' || text[i] == u':') {
            keys << core::py_strip(text.left(i));
            return;
        }
    }
}

void read_every_value(const IniFile& file) {
    QSet<QString> sections{QStringLiteral("DEFAULT")};
    QSet<QString> keys;
    for (const QString& line : file.lines())
        collect_names(line, sections, keys);
    for (const QString& key : keys) {
        for (int index : file.entry_lines(key))
            fuzz::require(index >= 0 && index < file.lines().size(), "an entry line outside the file");
        for (const QString& section : sections) {
            try {
                file.get(section, key);
            } catch (const core::ValueError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::text_of(data, size);
    std::optional<IniFile> file;
    try {
        file = IniFile::parse(text, QStringLiteral("ayarlar.ini"));
    } catch (const core::ValueError&) {
        return 0;
    }
    fuzz::require(file->lines().join(QString()) == text, "the kept lines are not the whole text");
    read_every_value(*file);
    return 0;
}
