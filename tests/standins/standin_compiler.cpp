// A compiler, or a program run in the workbench, that does what its source
// file tells it to, so tests and the program itself can meet every kind of
// output and behaviour a real one might produce.
//
// It reads directives, one per line, from the file named by its LAST
// argument, or the one before a closing "-sourcepath DIR" as the workbench
// adds it (other arguments are ignored, so it accepts any switches). Blank
// lines and lines starting with '#' are skipped; a CR before the LF is
// dropped. In TEXT, \n \r \t \\ \0 and \xHH stand for their bytes.
//
//   out TEXT / err TEXT        TEXT and a line break on stdout / stderr,
//                              in one write
//   rawout TEXT / rawerr TEXT  the same without the line break
//   pieces out|err COUNT LENGTH PIECE MICROS [nobreak]
//                              COUNT lines of LENGTH bytes each (the LF
//                              included; line k repeats the letter 'a'+k%26),
//                              written PIECE bytes at a time with MICROS
//                              microseconds between writes; with nobreak the
//                              last line's LF is one more letter instead
//   flood MIB                  at least MIB MiB of lines on each stream,
//                              written fast in 64 KiB blocks that alternate
//                              between the streams; line k of a stream is
//                              "k:" and then the letter 'a'+k%26 up to its
//                              length (cycling 30, 80, 1500, 7, 3000, 200
//                              bytes, the LF included); each stream ends with
//                              "end N" where N counts the lines before it
//   cat out|err PATH           PATH's bytes on stdout / stderr, as they are,
//                              in 64 KiB writes, e.g. a real compiler's output
//   sleep MS                   pause
//   waitfor PATH               go on only once PATH exists
//   fork                       the compiler ends at once; a child of it, which
//                              holds both pipes, carries on with the rest
//   setsid CODE                the same, but the compiler ends with CODE and
//                              the child leads a session of its own, out of
//                              reach of a signal to the compiler's group
//   record PATH                write into PATH, each field ended by a NUL:
//                              pid, working directory, the descriptors open at
//                              start ("0 1 2"), what descriptor 0 names, then
//                              every argument; PATH appears complete at once
//   echo                       copy standard input to standard output, line
//                              by line, until its end, then write "eof"
//   forever TEXT               TEXT and a line break on stdout, without end
//   close                      close standard output and standard error
//   ignoreterm                 ignore SIGTERM from here on
//   raise SIGNAL               send itself the signal numbered SIGNAL
//   exit CODE                  end with CODE
//   alarm SECONDS              give up after SECONDS (default 120; 0 never),
//                              so a test that goes wrong ends instead of hanging

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

unsigned alarmSeconds = 120;

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::exit(3);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeAll(int fd, const std::string &s) { writeAll(fd, s.data(), s.size()); }

std::string unescape(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x':
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::string openDescriptors()
{
    std::string list;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return "?";
    std::vector<int> fds;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(dir))
            fds.push_back(std::atoi(e->d_name));
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    for (int fd : fds)
        list += (list.empty() ? "" : " ") + std::to_string(fd);
    return list;
}

int streamFd(const std::string &name) { return name == "err" ? 2 : 1; }

void pieces(int fd, long count, std::size_t length, std::size_t piece, long micros, bool nobreak)
{
    for (long k = 0; k < count; ++k) {
        std::string line(length, static_cast<char>('a' + k % 26));
        if (!(nobreak && k == count - 1))
            line.back() = '\n';
        for (std::size_t at = 0; at < line.size(); at += piece) {
            writeAll(fd, line.data() + at, std::min(piece, line.size() - at));
            if (micros > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(micros));
        }
    }
}

// Makes one stream's numbered lines on demand.
class FloodLines {
public:
    void appendLine(std::string &block)
    {
        static constexpr std::size_t lengths[] = {30, 80, 1500, 7, 3000, 200};
        const std::string head = std::to_string(m_lines) + ":";
        const std::size_t length = std::max(lengths[m_lines % std::size(lengths)], head.size() + 1);
        block += head;
        block.append(length - head.size() - 1, static_cast<char>('a' + m_lines % 26));
        block += '\n';
        m_bytes += length;
        ++m_lines;
    }
    std::size_t bytes() const { return m_bytes; }
    long lines() const { return m_lines; }

private:
    long m_lines = 0;
    std::size_t m_bytes = 0;
};

void flood(std::size_t mebibytes)
{
    const std::size_t target = mebibytes << 20;
    FloodLines streams[2];
    std::string block;
    while (streams[0].bytes() < target || streams[1].bytes() < target) {
        for (int s = 0; s < 2; ++s) {
            block.clear();
            while (block.size() < 64 * 1024 && streams[s].bytes() < target)
                streams[s].appendLine(block);
            writeAll(1 + s, block);
        }
    }
    for (int s = 0; s < 2; ++s)
        writeAll(1 + s, "end " + std::to_string(streams[s].lines()) + "\n");
}

void waitFor(const std::string &path)
{
    struct stat st;
    while (::stat(path.c_str(), &st) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void record(const std::string &path, const std::string &fdsAtStart, int argc, char **argv)
{
    std::string data = std::to_string(::getpid()) + '\0';
    char cwd[4096];
    data += (::getcwd(cwd, sizeof cwd) ? cwd : "?") + std::string(1, '\0');
    data += fdsAtStart + '\0';
    char target[4096];
    const ssize_t n = ::readlink("/proc/self/fd/0", target, sizeof target);
    data += std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + '\0';
    for (int i = 0; i < argc; ++i)
        data += std::string(argv[i]) + '\0';
    // Written aside and renamed, so whoever waits for PATH reads it whole.
    const std::string aside = path + ".part";
    std::ofstream(aside, std::ios::binary) << data;
    std::rename(aside.c_str(), path.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const std::string fdsAtStart = openDescriptors();
    ::alarm(alarmSeconds);
    if (argc < 2) {
        writeAll(2, "usage: standin_compiler [switches...] DIRECTIVE-FILE\n");
        return 2;
    }
    const int named = argc >= 4 && std::string_view(argv[argc - 2]) == "-sourcepath" ? argc - 3 : argc - 1;
    std::ifstream source(argv[named], std::ios::binary);
    if (!source) {
        writeAll(2, std::string("standin_compiler: cannot read ") + argv[named] + "\n");
        return 2;
    }

    std::string line;
    while (std::getline(source, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::istringstream args(rest);

        if (word == "out" || word == "err")
            writeAll(streamFd(word), unescape(rest) + "\n");
        else if (word == "rawout" || word == "rawerr")
            writeAll(streamFd(word.substr(3)), unescape(rest));
        else if (word == "pieces") {
            std::string stream, flag;
            long count = 0, micros = 0;
            std::size_t length = 1, piece = 1;
            args >> stream >> count >> length >> piece >> micros >> flag;
            pieces(streamFd(stream), count, std::max<std::size_t>(length, 1), std::max<std::size_t>(piece, 1),
                   micros, flag == "nobreak");
        } else if (word == "flood")
            flood(std::stoul(rest));
        else if (word == "cat") {
            std::string stream, path;
            args >> stream >> std::ws;
            std::getline(args, path); // the rest of the line, spaces and all
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                writeAll(2, "standin_compiler: cannot read " + path + "\n");
                return 2;
            }
            std::vector<char> block(64 * 1024);
            while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
                writeAll(streamFd(stream), block.data(), static_cast<std::size_t>(in.gcount()));
        }
        else if (word == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(rest)));
        else if (word == "waitfor")
            waitFor(rest);
        else if (word == "fork" || word == "setsid") {
            const pid_t pid = ::fork();
            if (pid < 0)
                return 4;
            if (pid > 0)
                return word == "setsid" ? std::stoi(rest) : 0;
            if (word == "setsid")
                ::setsid();
            ::alarm(alarmSeconds); // a child starts without the timer
        } else if (word == "record")
            record(rest, fdsAtStart, argc, argv);
        else if (word == "echo") {
            for (std::string in; std::getline(std::cin, in);)
                writeAll(1, in + "\n");
            writeAll(1, "eof\n");
        } else if (word == "forever") {
            const std::string text = unescape(rest) + "\n";
            for (;;)
                writeAll(1, text);
        } else if (word == "close") {
            ::close(1);
            ::close(2);
        } else if (word == "ignoreterm")
            std::signal(SIGTERM, SIG_IGN);
        else if (word == "raise")
            std::raise(std::stoi(rest));
        else if (word == "exit")
            return std::stoi(rest);
        else if (word == "alarm") {
            alarmSeconds = static_cast<unsigned>(std::stoul(rest));
            ::alarm(alarmSeconds);
        }
        else
            writeAll(2, "standin_compiler: unknown directive: " + line + "\n");
    }
    return 0;
}
