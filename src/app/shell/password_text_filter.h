#pragma once

// Keeps what is typed in password fields away from assistive technology. Qt's line edits report
// every inserted, removed or replaced text with its characters, whatever their echo mode, and a
// screen reader speaks them. The filter stands in front of Qt's delivery of accessibility events
// and passes a masked field's text events on with each character replaced by the field's mask
// character: the reader still hears that something was typed, never what. Installed at start-up,
// in front of any handler installed before it, which still gets every event; installing it again
// while it is in place changes nothing.
void install_password_text_filter();
