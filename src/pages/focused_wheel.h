#pragma once

class QWidget;

// The fields under `root` that hold a value (spin boxes and date fields, combo boxes, lists) take
// the mouse wheel only while they have the focus. A wheel turned over one of them while the
// librarian scrolls a long form goes on to the form, which scrolls, and the field keeps its
// value. A click or Tab gives a field the focus as before; a field added to `root` later is not
// covered.
void take_wheel_only_with_focus(QWidget& root);
