#pragma once

// The program-wide settings every window relies on: names, icon. No display
// name is set, since Qt would append it to every window's title; the main
// window alone carries the application title beside its caption.
void SetUpApplication();
