#pragma once

class QApplication;

// Qt's own texts (the standard buttons of message boxes, the edit menu of text fields) in Turkish,
// like the rest of the interface. Only texts change: the process locale, and so how numbers are
// written, stays as it is. Without Qt's translation files the texts stay in English.
void install_qt_turkish_translation(QApplication& app);
