// The game's display texts: the strings table "fonts/strings.xml" (a property list of text keys to
// texts) loaded once, and the message box and toast helpers that show a text by key.
#pragma once

#include <initializer_list>
#include <string>

#include "base/Ref.h"

namespace tessel {
class __Dictionary;
class __String;
} // namespace tessel

class ResMgr : public tessel::Ref {
public:
    static constexpr const char* kStringsFile = "fonts/strings.xml";

    /// The one instance; the first call loads the strings table. Main thread.
    static ResMgr* getInstance();
    /// Drops the instance (tests, a new run); the next getInstance loads the table again.
    static void destroyInstance();

    /// Reads the strings table; a missing or unreadable file leaves it empty (logged). Only string
    /// values are kept: a key holding a number, an array or a dictionary is left out with a log line.
    void loadStrings();

    /// The key's text with every backslash-n pair made a line break, autoreleased; an empty text when
    /// the key is missing or not a string.
    tessel::__String* getString(const char* key);
    /// The same as a plain string.
    std::string text(const std::string& key);

    ~ResMgr() override;

private:
    ResMgr() = default;

    tessel::__Dictionary* _strings = nullptr;
    tessel::Ref* _spare = nullptr; // a second held reference; nothing fills it yet
};

/// Shows the key's text in a message box with an empty title.
void showMessageBox(const char* key);
/// Shows the text of "toast_tip_<n>" through showMessageBox.
void showToastTip(int n);

/// Formats a strings-table text that takes one integer: its "%d" becomes the number and "%%" a percent
/// sign; anything else is kept as written. The texts come from a file, so they are never handed to printf.
std::string formatTextWithInt(const std::string& format, int value);
/// Fills a layout or strings text that takes integers: each "%d", or "%0Nd" / "%Nd" with a width N of
/// one or two digits, takes the next value, and "%%" becomes a percent sign. A text with any other
/// conversion, or with a count of conversions unlike the values', comes back as written (never printf).
std::string formatTextWithInts(const std::string& format, std::initializer_list<int> values);
