#pragma once
#include <functional>

class Prompts;

// Runs one command handler. An error that escapes it is shown in the error
// box (with the full stop the error box adds) and the program carries on:
// no exception may leave a Qt event handler.
void runCommand(Prompts &prompts, const std::function<void()> &handler);
