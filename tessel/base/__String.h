// The legacy reference-counted string, and formatString, the printf-style formatter behind every
// object description.
#pragma once

#include <cstdarg>
#include <string>

#include "base/Clonable.h"
#include "base/Log.h"
#include "base/Ref.h"

namespace tessel {

class DataVisitor;

/// Formatted output is cut at this many bytes minus one; the formatter never allocates more.
constexpr int kMaxFormattedStringBytes = 100 * 1024;

/// A new string from a printf-style format, cut at kMaxFormattedStringBytes - 1 characters. Text that
/// comes from outside (file contents, server replies) goes in as an argument of "%s", never as the format.
/// Empty when the scratch buffer cannot be allocated. Any thread.
std::string formatString(const char* format, ...) TS_PRINTF_FORMAT(1, 2);

class __String : public Ref, public Clonable {
public:
    /// A new autoreleased string holding a copy of the text.
    static __String* create(const std::string& text);

    /// A new autoreleased string formatted printf-style (cut as formatString is). The object is returned
    /// even when formatting could not run; its text is then empty.
    static __String* createWithFormat(const char* format, ...) TS_PRINTF_FORMAT(1, 2);

    /// Replaces the text with the formatted output; false, with the text unchanged, only when the
    /// scratch buffer cannot be allocated.
    bool initWithFormatAndValist(const char* format, va_list args) TS_PRINTF_FORMAT(2, 0);

    /// Valid while the object lives and its text is not changed.
    const char* getCString() const { return _string.c_str(); }
    const std::string& getString() const { return _string; }

    /// The leading decimal number of the text (atoi); 0 for the empty text.
    int intValue() const;

    /// True only for another __String with the same bytes.
    virtual bool isEqual(const Ref* object) const;

    virtual void acceptVisitor(DataVisitor& visitor) const;

    /// A new autoreleased string with the same text.
    __String* clone() const override;

    /// A string with one reference that is not autoreleased.
    explicit __String(const std::string& text) : _string(text) {}

    ~__String() override;

private:
    std::string _string;
};

} // namespace tessel
