#include "files/savefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct stat statOf(const fs::path &p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

std::vector<std::string> entries(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// In a child: becomes the unprivileged user, so permissions apply (root
// passes their checks). Already unprivileged, it stays as it is.
void becomeNobody()
{
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0))
        _exit(250);
}

// Whether a save holds the file's lock.
bool locked(const fs::path &p)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    return held;
}

// An access ACL as the kernel stores it: a version, then (tag, permissions,
// id) entries in tag order.
std::string aclBlob(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> acl)
{
    std::string blob;
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            blob.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);
    for (const auto &[tag, perm, id] : acl) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return blob;
}

std::optional<std::string> attribute(const fs::path &p, const char *name)
{
    char buf[4096];
    const ssize_t n = ::getxattr(p.c_str(), name, buf, sizeof buf);
    if (n < 0)
        return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

} // namespace

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kestova-save-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (saver > 0)
            killSaver();
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // Runs a save in a child process, so limits and identities stay there:
    // the save's errno, or -1 when the child did not exit by itself.
    static int saveInChild(const std::function<void()> &setup, const std::string &path, const std::string &data)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            setup();
            _exit(saveFile(path, data).value());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A child saving `data` to `path` again and again, sent `signal` (SIGSTOP
    // or SIGKILL) as soon as one of its saves is seen with a file ending in
    // `suffix` beside it whose size `wanted` takes; that file, as the signal
    // left it. Tried again when the save had moved past it, or a stopped one
    // had not yet locked it.
    fs::path catchSave(const std::function<void()> &setup, const std::string &path, const std::string &data,
                       const std::string &suffix, int signal, const std::function<bool(std::uintmax_t)> &wanted)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (saver < 0) {
                saver = fork();
                if (saver == 0) {
                    setup();
                    for (;;)
                        saveFile(path, data);
                }
            }
            for (const auto &name : entries(dir)) {
                std::error_code ec;
                const auto size = fs::file_size(dir / name, ec);
                if (name.front() != '.' || !name.ends_with(suffix) || ec || !wanted(size))
                    continue;
                kill(saver, signal);
                if (signal == SIGKILL)
                    waitpid(std::exchange(saver, -1), nullptr, 0);
                else
                    waitpid(saver, nullptr, WUNTRACED);
                // A stopped save must be past taking its lock.
                if (fs::exists(dir / name) && (signal != SIGSTOP || locked(dir / name)))
                    return dir / name;
                if (saver > 0)
                    kill(saver, SIGCONT);
                break;
            }
        }
        ADD_FAILURE() << "no save was seen with a " << suffix << " file";
        return {};
    }
    // kill -9 of the saver.
    void killSaver()
    {
        kill(saver, SIGKILL);
        waitpid(std::exchange(saver, -1), nullptr, 0);
    }
    fs::path dir;
    pid_t saver = -1;
};

TEST_F(SaveFile, ReplacesWholeAndKeepsMode)
{
    const auto file = dir / "a.txt";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    ASSERT_FALSE(saveFile(file.string(), all));
    EXPECT_EQ(slurp(file), all);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"a.txt"}) << "no temporary file left";

    EXPECT_EQ(saveFile((dir / "no-such-dir" / "f").string(), "x").value(), ENOENT);
    EXPECT_EQ(saveFile(dir.string(), "x").value(), EISDIR);
}

// Links are followed to the file the last one names, which a save creates
// when it is missing: the link stays a link.
TEST_F(SaveFile, FollowsLinksToTheirTarget)
{
    std::ofstream(dir / "real.txt") << "old";
    fs::create_symlink(dir / "real.txt", dir / "absolute");
    fs::create_symlink("absolute", dir / "chain");
    fs::create_symlink("missing.txt", dir / "dangling");
    fs::create_directories(dir / "sub");
    fs::create_symlink("../gone.txt", dir / "sub" / "up");
    const struct { const char *link, *target; } cases[] = {
        {"absolute", "real.txt"},
        {"chain", "real.txt"},
        {"dangling", "missing.txt"},
        {"sub/up", "gone.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_FALSE(saveFile((dir / c.link).string(), c.link));
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
        EXPECT_EQ(slurp(dir / c.target), c.link);
    }
    fs::create_symlink("loop", dir / "loop");
    EXPECT_EQ(saveFile((dir / "loop").string(), "x").value(), ELOOP);
}

// A file-size limit: the write fails part way with EFBIG, whose signal would
// otherwise have ended the program. Both ways of saving leave the old file
// whole and nothing beside it.
TEST_F(SaveFile, FileSizeLimitFailsWithEfbigAndKeepsTheOldFile)
{
    const std::string big(1 << 20, 'x');
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place, for a second hard link" : "through a new file");
        const auto file = dir / "keep.txt";
        std::ofstream(file) << "precious";
        if (linked)
            fs::create_hard_link(file, dir / "other.txt");
        const int error = saveInChild([] {
            signal(SIGXFSZ, SIG_DFL);
            rlimit lim{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &lim);
        }, file.string(), big);
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(slurp(file), "precious");
        EXPECT_EQ(slurp(linked ? dir / "other.txt" : file), "precious");
        EXPECT_EQ(entries(dir).size(), linked ? 2U : 1U);
        fs::remove(dir / "other.txt");
    }
}

// What the file carries stays: its other hard links see the new text, and
// owner, group, mode, ACL and user attributes are those it had.
TEST_F(SaveFile, KeepsLinksOwnerAclAndAttributes)
{
    const auto file = dir / "Shared.java";
    std::ofstream(file) << "old";
    fs::create_hard_link(file, dir / "Alias.java");
    ASSERT_FALSE(saveFile(file.string(), "new"));
    EXPECT_EQ(slurp(dir / "Alias.java"), "new");
    EXPECT_EQ(statOf(file).st_ino, statOf(dir / "Alias.java").st_ino);
    EXPECT_EQ(statOf(file).st_nlink, 2U);
    fs::remove(dir / "Alias.java");

    // The group reads only, a named user reads and writes: the mode's group
    // bits show the mask (rw), so a save that dropped the ACL and kept the
    // mode would let the whole group write.
    const std::string acl = aclBlob({{0x01, 6, ~0U}, {0x02, 6, kNobody}, {0x04, 4, ~0U}, {0x10, 6, ~0U}, {0x20, 4, ~0U}});
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(file.c_str(), "user.origin", "lab 3", 5, 0) != 0)
        GTEST_SKIP() << "the file system under " << dir << " keeps no ACLs or user attributes: " << strerror(errno);
    const auto aclBefore = attribute(file, "system.posix_acl_access");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), kNobody, kNogroup), 0);
    }
    const struct stat before = statOf(file);
    ASSERT_EQ(before.st_mode & 07777, 0664U);

    ASSERT_FALSE(saveFile(file.string(), "newer"));
    EXPECT_EQ(slurp(file), "newer");
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_mode & 07777, 0664U);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), aclBefore);
    EXPECT_EQ(attribute(file, "user.origin"), std::string("lab 3"));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"Shared.java"});
    if (!root)
        GTEST_SKIP() << "owner and group of another user need root to set up";
}

// Where a new file could not take the old one's place, or not its owner, the
// save goes into the file itself: it keeps its identity, owner and mode, and
// nothing is left beside it.
TEST_F(SaveFile, WritesInPlaceWhereANewFileCannotTakeOver)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to set up files of another user and to switch to nobody";
    const struct {
        const char *name;
        fs::perms dirMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } cases[] = {
        {"directory nobody may not write", fs::perms(0755), 0, 0, 0666},
        {"sticky directory, file of another user", fs::perms(01777), 0, 0, 0666},
        {"owner that nobody cannot give", fs::perms(0777), 0, kNogroup, 0664},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto sub = dir / "sub";
        fs::create_directories(sub);
        const auto file = sub / "Lab.java";
        std::ofstream(file) << "old text, longer than the new";
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        fs::permissions(sub, c.dirMode);
        const struct stat before = statOf(file);
        EXPECT_EQ(saveInChild(becomeNobody, file.string(), "new"), 0);
        EXPECT_EQ(slurp(file), "new");
        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(entries(sub), std::vector<std::string>{"Lab.java"});
        fs::remove_all(sub);
    }
}

// Names up to the file system's limit, and names in no character set, save
// under exactly their own bytes.
TEST_F(SaveFile, LongAndNonUtf8NamesSaveUnderTheirOwnBytes)
{
    std::string accented;
    while (accented.size() + 2 <= 250)
        accented += "\xC3\xA9";
    for (const std::string &name : {std::string(255, 'a'), std::string(240, 'b') + ".java", accented,
                                   std::string("caf\xE9.java"), std::string("\xFF\xFE")}) {
        SCOPED_TRACE(name.size());
        ASSERT_FALSE(saveFile((dir / name).string(), name));
        EXPECT_EQ(slurp(dir / name), name);
        EXPECT_EQ(entries(dir), std::vector<std::string>{name});
        fs::remove(dir / name);
    }
}

// A save under way is private and holds its temporary file; one killed
// leaves it behind, which the next open or save takes away. The modes come
// when the bytes are in.
TEST_F(SaveFile, TemporaryFilesArePrivateAndStaleOnesGo)
{
    const std::string big(16 << 20, 'x');
    struct Case {
        const char *name;
        int existingMode; // -1: a new file
        mode_t umask;
        mode_t expected;
        bool bareName; // saved by its name alone, from its directory
    };
    for (const Case c : {Case{"private.txt", 0600, 022, 0600, false}, Case{"shared.txt", 0644, 077, 0644, false},
                         Case{"new.txt", -1, 027, 0640, false}, Case{"NONAME1", -1, 022, 0644, true}}) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        if (c.existingMode >= 0) {
            std::ofstream(file) << "old";
            ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        const std::string saveDir = dir.string();
        const auto setup = [&] {
            umask(c.umask);
            // A bare name is saved relative to the current directory.
            if (chdir(saveDir.c_str()) != 0)
                _exit(251);
        };
        const std::string path = c.bareName ? c.name : file.string();
        // Held by a save still running: an open leaves it.
        const fs::path live = catchSave(setup, path, big, ".tmp", SIGSTOP, [](std::uintmax_t) { return true; });
        ASSERT_FALSE(live.empty());
        EXPECT_EQ(live.filename().string().rfind("." + std::string(c.name) + ".", 0), 0U) << live;
        removeStaleTemporaries(file.string());
        EXPECT_TRUE(fs::exists(live));
        killSaver();
        removeStaleTemporaries(file.string());
        // Killed while its bytes go in: private, and gone at the next open.
        const fs::path temp =
            catchSave(setup, path, big, ".tmp", SIGKILL, [&](std::uintmax_t size) { return size < big.size(); });
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(statOf(temp).st_mode & 07777, 0600U);
        removeStaleTemporaries(file.string());
        EXPECT_FALSE(fs::exists(temp)) << "the open after the kill left it";

        EXPECT_EQ(saveInChild(setup, path, "text"), 0);
        EXPECT_EQ(slurp(file), "text");
        EXPECT_EQ(statOf(file).st_mode & 07777, c.expected);
        fs::remove(file);
    }

    // Files of the same look that are not ours stay.
    const auto file = dir / "a.txt";
    for (const char *name : {".a.txt.tmp", ".a.txt.0123456789ABCDEF.tmp", ".b.txt.0123456789abcdef.tmp"})
        std::ofstream(dir / name) << "keep";
    std::ofstream(dir / ".a.txt.0123456789abcdef.tmp") << "stale";
    ASSERT_FALSE(saveFile(file.string(), "x"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{".a.txt.0123456789ABCDEF.tmp", ".a.txt.tmp",
                                                      ".b.txt.0123456789abcdef.tmp", "a.txt"}));
}

// Written in place, the old bytes are copied beside the file first; killed
// there, the copy stays (it may be all that is left of them) and no sweep takes it.
TEST_F(SaveFile, InPlaceSaveKeepsABackupUntilItIsDone)
{
    const auto file = dir / "Linked.java";
    const std::string text(16 << 20, 't');
    std::ofstream(file) << text;
    fs::create_hard_link(file, dir / "Other.java");
    const fs::path backup = catchSave([] {}, file.string(), text, ".bak", SIGKILL,
                                      [&](std::uintmax_t size) { return size == text.size(); });
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(statOf(backup).st_mode & 07777, 0600U);
    EXPECT_EQ(slurp(backup), text);
    removeStaleTemporaries(file.string());
    EXPECT_TRUE(fs::exists(backup));
}
