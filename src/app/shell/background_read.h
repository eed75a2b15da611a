#pragma once

#include <QThread>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// Reads a file (or does other long work) on a thread of its own while the window keeps handling
// its events, so that a large or hostile workbook never freezes the window. The reading touches
// neither the database connection of the window nor a widget; its result or its error comes back
// on the window's thread.
class BackgroundRead : public QThread {
    Q_OBJECT
public:
    // Starts `read` on the thread and handles the window's events until it has ended; an error
    // of the reading is thrown again here.
    static void run_while_responsive(std::function<void()> read);

protected:
    void run() override;

private:
    explicit BackgroundRead(std::function<void()> read);

    std::function<void()> read_;
    std::exception_ptr error_;
};

// What `read` answers, read through BackgroundRead::run_while_responsive.
template <class Read> std::invoke_result_t<Read> read_while_responsive(Read read) {
    std::optional<std::invoke_result_t<Read>> result;
    BackgroundRead::run_while_responsive([&] { result = read(); });
    return std::move(*result);
}
