// export_plaintext_db: the plain export from the command line, on the machine that holds the
// database. Exit code 0 after a verified export, 1 after a failed one, 2 for a bad command line.
// Prints paths and failure texts only, never the key.
#include "core/app_error.h"
#include "core/output.h"
#include "platform/key_source.h"
#include "tools/plain_export.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <variant>

namespace {

struct Options {
    QString source;
    QString dest;
};

// The options, or the exit code when the run ends here (help shown, or a bad command line).
std::variant<Options, int> parse_args(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Export the encrypted Selvor desktop database into a plain SQLite file for migration."));
    const QCommandLineOption help_option({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Show this help."));
    const QCommandLineOption source_option(
        QStringLiteral("source"),
        QStringLiteral("Path to the encrypted source database. Defaults to selvor.db in the current folder."),
        QStringLiteral("source"), QStringLiteral("selvor.db"));
    const QCommandLineOption dest_option(
        QStringLiteral("dest"),
        QStringLiteral("Path for the plain SQLite output file. This file must not already exist."),
        QStringLiteral("dest"));
    parser.addOptions({help_option, source_option, dest_option});
    const auto fail = [&parser](const QString& error) {
        std::fputs(qUtf8Printable(parser.helpText() + QStringLiteral("error: ") + error + u'\n'), stderr);
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help_option)) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    if (!parser.isSet(dest_option))
        return fail(QStringLiteral("the option --dest is required"));
    return Options{parser.value(source_option), parser.value(dest_option)};
}

// Absolute against the current folder, links resolved as far as the path exists.
QString resolved(const QString& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path.toStdString());
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return QString::fromStdString((error ? absolute : canonical).string());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto parsed = parse_args(app.arguments());
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const Options& options = std::get<Options>(parsed);
    const QString source = resolved(options.source);
    const QString dest = resolved(options.dest);
    try {
        platform::InstalledKeySource keys;
        tools::export_plaintext_database(source, dest, keys);
    } catch (const std::exception& e) {
        // The export itself leaves no file at the destination when it fails.
        core::print_line(QStringLiteral("EXPORT_FAILED: ") + core::error_text(e));
        return 1;
    }
    core::print_line(QStringLiteral("EXPORT_OK: ") + dest);
    core::print_line(
        QStringLiteral("WARNING: Delete the plain SQLite file after the web migration finishes."));
    return 0;
}
