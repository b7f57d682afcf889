/*
 * Reads a regular file in pieces of limited length, turning line ends into LF on the way. Open
 * must succeed before ReadLine returns text, and HadError tells a read failure from the end of the
 * file.
 */
#include "tools/linereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// A buffer of 256 gives lines of up to 255 characters; sizes 0 and 1 give 1, so that ReadLine can
// still advance.
FixedLineReader::FixedLineReader(size_t buffer_size, LineEnds ends)
    : limit_(buffer_size > 1 ? buffer_size - 1 : 1), ends_(ends) {}

FixedLineReader::~FixedLineReader() {
    Close();
}

bool FixedLineReader::Open(const std::string& path) {
    Close();
    error_ = false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    if (file_ == nullptr) {
        ::close(fd);
        return false;
    }
    if (ends_ == LineEnds::kAny) {
        // A UTF-8 byte-order mark is no text of the first line.
        char mark[3];
        // rewind also clears the end-of-file mark that a file shorter than three bytes sets.
        if (std::fread(mark, 1, 3, file_) != 3 || std::memcmp(mark, "\xEF\xBB\xBF", 3) != 0) std::rewind(file_);
    }
    return true;
}

void FixedLineReader::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool FixedLineReader::ReadLine(std::string& line) {
    line.clear();
    if (file_ == nullptr) return false;
    // With a limit of 4, "abcdef" and its LF come as "abcd", then "ef" with the LF.
    while (line.size() < limit_) {
        int c = getc_unlocked(file_);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = getc_unlocked(file_);
            if (next == '\n' || ends_ == LineEnds::kAny) c = '\n';
            // The character after a lone CR belongs to the following text, so it is pushed back.
            if (next != '\n' && next != EOF) ungetc(next, file_);
        }
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (std::ferror(file_)) {
        error_ = true;
        line.clear();
        return false;
    }
    // A last line without LF still counts; an empty result means the end.
    return !line.empty();
}
