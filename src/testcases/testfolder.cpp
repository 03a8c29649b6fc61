/*
 * Finds a source's test cases on disk, reads their files and picks names for new ones. The listing
 * groups directory entries by the name before their last dot, keeps the names that have an input,
 * notes why a case cannot be used and sorts the result naturally. Reading a case file repeats the
 * listing's check, since the file may have changed in between. A new name starts from the listed
 * cases but is also tested against the disk.
 */
#include "testcases/testfolder.h"

#include "base/errors.h"
#include "files/caption.h"
#include "files/fileload.h"
#include "files/openfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace kestova {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole megabytes, rounded down: the limit of 16777216 bytes reads "16 MB".
std::string sizeText(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Why the file cannot serve as a case file; empty when it can. Goes by the
// rule every file the program opens goes by: anything but a regular file is
// refused without being read, a FIFO without a writer without a wait.
std::string problemOf(const RegularFile &file, const std::string &path)
{
    const std::string name = namePart(path);
    // A refusal comes first, so its own wording wins over the plain error text below.
    if (!file.refusal().empty())
        return name + ": " + file.refusal();
    if (!file.isOpen())
        return name + " cannot be read: " + std::strerror(file.error()) + ".";
    if (static_cast<unsigned long long>(file.size()) > caseFileLimit)
        return name + " is larger than " + sizeText(caseFileLimit) + ".";
    return {};
}

std::string caseFileProblem(const std::string &path)
{
    const RegularFile file(path);
    return problemOf(file, path);
}

struct Entries {
    bool in = false, out = false, ans = false;
};

} // namespace

std::string testFolderOf(std::string_view source)
{
    return directoryPart(source) + className(source) + ".tests";
}

// Walks both names in step, taking a run of digits as one unit wherever both have one: "a2"
// against "a10" compares 2 with 10 and gives true.
bool naturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t iEnd = std::find_if_not(a.begin() + i, a.end(), isDigit) - a.begin();
            const std::size_t jEnd = std::find_if_not(b.begin() + j, b.end(), isDigit) - b.begin();
            // Leading zeros say nothing of a number's size.
            std::string_view x = a.substr(i, iEnd - i), y = b.substr(j, jEnd - j);
            // An all-zero run finds no other digit, and min turns that into its full length: "000"
            // becomes empty and sorts below "1".
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // and no length can overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = iEnd;
            j = jEnd;
            continue;
        }
        // Compared unsigned, so bytes of UTF-8 characters sort after ASCII whatever the sign of
        // char.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // What is left over is compared, not the whole lengths, because skipped zeros can leave i and
    // j apart.
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Puts "01" before "1", so different names never tie in the sort.
    return a < b; // "01" and "1": still one order
}

TestFolder readTestFolder(const std::string &folder)
{
    TestFolder result;
    result.path = folder;
    const std::string shown = namePart(folder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // A folder not created yet is no problem: exists stays false and the message empty.
        if (errno != ENOENT)
            result.problem = "Cannot read " + shown + ": " + std::strerror(errno) + ".";
        return result;
    }
    result.exists = true;
    if (!S_ISDIR(st.st_mode)) {
        result.problem = shown + (S_ISREG(st.st_mode) ? " is a file, not a folder." : " is not a folder.");
        return result;
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        result.problem = "Cannot read " + shown + ": " + std::strerror(errno) + ".";
        return result;
    }
    std::map<std::string, Entries> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view file = entry->d_name;
        const std::size_t dot = file.rfind('.');
        // Skips names whose only dot comes first, such as ".in", which would give a case without a
        // name.
        if (dot == std::string_view::npos || dot == 0)
            continue;
        const std::string_view extension = file.substr(dot + 1);
        // Other extensions make an entry too, even "..", but with no flag set it is dropped below
        // for want of an input.
        Entries &e = names[std::string(file.substr(0, dot))];
        e.in |= extension == "in";
        e.out |= extension == "out";
        e.ans |= extension == "ans";
    }
    const std::string base = folder + "/";
    for (const auto &[name, e] : names) {
        if (!e.in)
            continue; // an expected output alone is no case
        TestCase c;
        c.name = name;
        c.inputPath = base + name + ".in";
        // With both present, .out wins and .ans is ignored.
        if (e.out || e.ans)
            c.expectedPath = base + name + (e.out ? ".out" : ".ans");
        c.problem = caseFileProblem(c.inputPath);
        if (c.problem.empty() && !c.expectedPath.empty())
            c.problem = caseFileProblem(c.expectedPath);
        result.cases.push_back(std::move(c));
    }
    std::sort(result.cases.begin(), result.cases.end(),
              [](const TestCase &x, const TestCase &y) { return naturalLess(x.name, y.name); });
    return result;
}

std::string readCaseFile(const std::string &path)
{
    const RegularFile file(path);
    if (const std::string problem = problemOf(file, path); !problem.empty())
        throw KvError(problem);
    std::string bytes;
    // The check above has bounded the size, so at most caseFileLimit bytes are reserved.
    bytes.reserve(static_cast<std::size_t>(file.size()));
    // A file that grew since it was looked at is still held to the limit.
    const int error = readBlocks(file.fd(), [&](std::string_view block) {
        // Tested before appending, so bytes never holds more than the limit.
        if (bytes.size() + block.size() > caseFileLimit)
            return false;
        bytes.append(block);
        return true;
    });
    // ENOMEM is reported as a file over the limit, not with the system's own text.
    if (error == ENOMEM)
        throw KvError(namePart(path) + " is larger than " + sizeText(caseFileLimit) + ".");
    if (error)
        throw KvError(namePart(path) + " cannot be read: " + std::strerror(error) + ".");
    return bytes;
}

std::string nextCaseName(const TestFolder &folder)
{
    unsigned long long number = 0;
    // At most 18 digits are taken, which stoull can hold with room left to count up; longer
    // numbers are passed over.
    for (const TestCase &c : folder.cases)
        if (!c.name.empty() && c.name.size() < 19 && std::all_of(c.name.begin(), c.name.end(), isDigit))
            number = std::max(number, std::stoull(c.name));
    const auto taken = [&](const std::string &name) {
        struct stat st {};
        // Any of the three files blocks a name, so a lone 11.out turns the name after case 10 into
        // 12. lstat also sees a link whose target is gone.
        for (const char *extension : {".in", ".out", ".ans"})
            if (::lstat((folder.path + "/" + name + extension).c_str(), &st) == 0)
                return true;
        return false;
    };
    std::string name;
    do
        name = std::to_string(++number);
    while (taken(name));
    return name;
}

} // namespace kestova
