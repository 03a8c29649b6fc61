// The resident compiler's rules: which javac the helper stands in for, and
// which compiles and locales it takes as the javac program would.
#include "compiler/resident.h"
#include "run/runplan.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace kestova;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(ResidentCompiler, StandsInOnlyForAJdksJavac)
{
    const char *path = std::getenv("PATH");
    ASSERT_TRUE(path);
    const auto java = jdkJava("javac", path);
    ASSERT_TRUE(java) << "no JDK's javac on PATH";
    // Beside the javac that runs, after its links: the same JDK's java, not
    // whichever java the PATH or the alternatives name.
    EXPECT_EQ(fs::path(*java).parent_path(), fs::canonical(*findProgram("javac", path)).parent_path());

    const fs::path dir = fs::temp_directory_path() / ("resident-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    fs::create_symlink(fs::canonical(*findProgram("javac", path)), dir / "bin" / "javac");
    EXPECT_EQ(jdkJava((dir / "bin" / "javac").string(), ""), java) << "a link to a JDK's javac is that javac";
    fs::create_symlink(KESTOVA_STANDIN_COMPILER, dir / "javac");
    EXPECT_FALSE(jdkJava((dir / "javac").string(), "")) << "a stand-in runs as the program it is";
    EXPECT_FALSE(jdkJava("javac", dir.string())) << "nor when found on the PATH";
    EXPECT_FALSE(jdkJava((dir / "none" / "javac").string(), ""));
    fs::remove_all(dir);
}

TEST(ResidentCompiler, LeavesToTheProgramWhatOnlyItRunsExactly)
{
    EXPECT_TRUE(helperRunsExactly({"-Xlint:all", "-d", "out", "Hello.java"}));
    EXPECT_TRUE(helperRunsExactly({"@args.txt"}));
    EXPECT_FALSE(helperRunsExactly({"-J-Xmx1g", "Hello.java"})) << "an option for the javac program's JVM";
    for (const char *variable : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"}) {
        // The javac program's JVM takes them and says so on standard error.
        ScopedEnv set(variable, "-Xss2m");
        EXPECT_FALSE(helperRunsExactly({"Hello.java"})) << variable;
    }
}

TEST(ResidentCompiler, TakesTheLocaleAsAJvmWould)
{
    ScopedEnv messages("LC_MESSAGES", nullptr), lang("LANG", nullptr);
    {
        ScopedEnv all("LC_ALL", "C.UTF-8");
        EXPECT_EQ(environmentLocale().messages, "C.UTF-8");
        EXPECT_EQ(environmentLocale().codeset, "UTF-8");
    }
    {
        ScopedEnv all("LC_ALL", "C");
        EXPECT_EQ(environmentLocale().codeset, "ANSI_X3.4-1968");
    }
    {
        // Not installed: the JVM stays in C for everything.
        ScopedEnv all("LC_ALL", "xx_YY.UTF-8");
        EXPECT_EQ(environmentLocale().messages, "C");
        EXPECT_EQ(environmentLocale().codeset, "ANSI_X3.4-1968");
    }
    {
        ScopedEnv all("LC_ALL", nullptr), only("LC_MESSAGES", "C.UTF-8");
        EXPECT_EQ(environmentLocale().messages, "C.UTF-8");
    }
}
