#pragma once

#include <exception>

// A leading underscore is reserved at global scope; inside this namespace the hook keeps the name
// it is known by.
namespace uncaught_errors {

// The process-wide handler of errors that no other handler caught: a CRITICAL record on the
// program's log, the "Beklenmeyen Hata" box when an application object exists, then the error
// on standard error. It returns; it never ends the process itself.
void _global_exception_hook(const std::exception_ptr& error);

// Makes the hook see errors that escape everything, before the process aborts. Errors that
// escape an event handler are caught by SelvorApplication::notify instead, and the event loop
// goes on.
void install_exception_hook();

} // namespace uncaught_errors
