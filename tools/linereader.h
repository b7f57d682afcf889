// Reads a text file line by line through a buffer of fixed size, as a C library's text-mode
// line read does: a CR LF line end reads as one LF, the LF stays at the end of the line, and a
// line longer than the buffer (size - 1 characters) comes as several lines. A lone CR is text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class FixedLineReader {
public:
    enum class LineEnds {
        kTextMode,  // as above
        kAny,       // CR LF, LF and a lone CR each end a line (read as LF); a UTF-8 byte-order
                    // mark at the start of the file is skipped
    };
    explicit FixedLineReader(size_t buffer_size, LineEnds ends = LineEnds::kTextMode);
    ~FixedLineReader();
    FixedLineReader(const FixedLineReader&) = delete;
    FixedLineReader& operator=(const FixedLineReader&) = delete;

    // Opens a regular file for reading (a FIFO, device or folder is refused: reading one could
    // block or never end); false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The next line into `line`; false at the end of the file or on a read error (nothing read).
    bool ReadLine(std::string& line);
    bool HadError() const { return error_; }

private:
    size_t limit_;  // characters per line read: the buffer size less its terminating NUL
    LineEnds ends_;
    std::FILE* file_ = nullptr;
    bool error_ = false;
};
