#pragma once
#include "app/ui/Main.h"
#include "build/ui/Compopt.h"

#include <QLineEdit>

// As a user starts: the JDK's directory in Java Options, then a source opened.
inline void benchOpenWithJdk(TMainForm &form, const char *javaDirectory, const char *file)
{
    form.findChild<TCompileOptForm *>()->JavaPath->setText(QString::fromLocal8Bit(javaDirectory));
    form.OpenEditor(QString::fromLocal8Bit(file), true);
}
