/*
 * Loads a translator owned by the application and installs it, or deletes it at once when its file
 * cannot load.
 */
#include "app/startup/qt_translation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void install_qt_turkish_translation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}
