/*
 * Appends formatted records to a file and tracks its size in `current_size_`, so that no record
 * needs to ask the file system. The base class holds its mutex around `sink_it_` and `flush_`, so
 * the helpers take no lock.
 */
#include "app/log/rotating_log_sink.h"

#include "platform/owner_only.h"

#include <filesystem>
#include <system_error>

namespace app_log {

RotatingLogSink::RotatingLogSink(std::string file_name, std::size_t max_bytes, int backup_count)
    : file_name_(std::move(file_name)), max_bytes_(max_bytes), backup_count_(backup_count) {
    open_file(false);
    // Text left by an earlier run counts towards the limit.
    current_size_ = file_.size();
}

void RotatingLogSink::open_file(bool truncate) {
    // Asked before opening, because opening creates the file.
    const bool creates_file = !std::filesystem::exists(file_name_);
    file_.open(file_name_, truncate);
    // The log names students and their loans: a file the program creates is its owner's alone.
    if (creates_file)
        platform::restrict_to_owner(QString::fromStdString(file_name_));
}

std::string RotatingLogSink::backup_name(int index) const {
    return file_name_ + '.' + std::to_string(index);
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // With a limit of 524288 and 524000 bytes written, a record of 287 bytes still fits; one of
    // 288 rolls over first.
    if (max_bytes_ > 0 && current_size_ + formatted.size() >= max_bytes_)
        roll_over();
    file_.write(formatted);
    file_.flush();
    current_size_ += formatted.size();
}

void RotatingLogSink::flush_() {
    file_.flush();
}

void RotatingLogSink::roll_over() {
    namespace fs = std::filesystem;
    file_.close();
    std::error_code ignored;
    fs::remove(backup_name(backup_count_), ignored);
    // Goes from the highest number down, so each target name is already free.
    for (int i = backup_count_ - 1; i >= 1; --i)
        if (fs::exists(backup_name(i)))
            fs::rename(backup_name(i), backup_name(i + 1));
    if (backup_count_ > 0)
        fs::rename(file_name_, backup_name(1));
    open_file(true);
    current_size_ = 0;
}

} // namespace app_log
