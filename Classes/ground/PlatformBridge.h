// The game's reach into the platform for message boxes. There is no native alert on this host: a message
// is logged and handed to the presenter, which the in-engine dialog (or a test) installs.
#pragma once

#include <functional>
#include <string>

/// Shows the text in a message box with an empty title and one button. Main thread.
void popMessageBox(const std::string& text);

/// Receives every message box's text; an empty presenter only logs. Returns the one it replaces.
using MessageBoxPresenter = std::function<void(const std::string& text)>;
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);
