/*
 * Starts the program: it answers help and version on the console, refuses an unknown option with
 * exit code 2, or opens the main window and runs the event loop until it ends.
 */
#include "app/ui/Application.h"
#include "app/ui/Main.h"
#include "base/ui/Prompts.h"
#include "app/cmdline.h"
#include "files/ui/FileName.h"

#include <QApplication>
#include <cstdio>

namespace {

kestova::CommandLine readCommandLine(int argc, char *argv[])
{
    return kestova::parseCommandLine(std::vector<std::string>(argv, argv + argc), kestova::programVersion);
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and version need no window, nor a display to show one on.
    if (const auto asked = readCommandLine(argc, argv); asked.action == kestova::CommandLine::Action::Help ||
                                                        asked.action == kestova::CommandLine::Action::Version) {
        std::fputs(asked.message.c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    // Read again without the options Qt took for itself.
    const auto line = readCommandLine(argc, argv);
    if (line.action == kestova::CommandLine::Action::Refuse) {
        std::fputs(line.message.c_str(), stderr);
        return 2;
    }
    SetUpApplication();

    QtPrompts prompts;
    // The program's path comes first because the form looks for the file to open at index 1.
    QStringList arguments{QApplication::applicationFilePath()};
    if (!line.file.empty())
        arguments << qFileName(line.file);
    TMainForm mainForm(prompts, arguments);
    // The form needs the prompts in its constructor, so they can get it as their parent only
    // afterwards.
    prompts.setParent(&mainForm);
    mainForm.show();
    return QApplication::exec();
}
