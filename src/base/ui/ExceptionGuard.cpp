/*
 * Turns a std::exception thrown by a handler into an error box, its text passed through
 * errorBoxText.
 */
#include "base/ui/ExceptionGuard.h"

#include "base/ui/Prompts.h"
#include "base/errors.h"

#include <QString>
#include <exception>

void runCommand(Prompts &prompts, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        prompts.error(QString::fromStdString(kestova::errorBoxText(e.what())));
    }
}
