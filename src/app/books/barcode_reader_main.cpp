// The helper process that reads the ISBN of one photo: prints it and exits 0, or exits 1 when
// the photo holds none. Runs apart from the program so that a decoder that aborts on a strange
// photo takes only this process down.
#include "platform/barcode.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    // Image plug-ins are loaded through the application object; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto isbn = platform::barcode::isbn_in_file(QString::fromLocal8Bit(argv[1]));
    if (!isbn)
        return 1;
    std::fputs(isbn->toUtf8().constData(), stdout);
    return 0;
}
