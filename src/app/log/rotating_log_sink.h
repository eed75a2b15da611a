#pragma once

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <string>

namespace app_log {

// A log file that rolls over before a record would bring it to the size limit or beyond:
// `name.3` is dropped, `name.2` becomes `name.3`, `name.1` becomes `name.2`, `name` becomes
// `name.1`, and a new empty `name` takes the record. The file is opened for appending (and
// created) at construction. A file it creates is readable by its owner only. Records are written
// whole, one at a time, from any thread.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    RotatingLogSink(std::string file_name, std::size_t max_bytes, int backup_count);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    std::string backup_name(int index) const;
    void open_file(bool truncate);
    void roll_over();

    std::string file_name_;
    std::size_t max_bytes_;
    int backup_count_;
    spdlog::details::file_helper file_;
    std::size_t current_size_ = 0;
};

} // namespace app_log
