/*
 * Formats printf-style text and wraps strings as reference-counted objects. formatString and
 * initWithFormatAndValist share formatInto, which writes into a temporary heap buffer and copies
 * the result out; createWithFormat makes an empty autoreleased object first and then fills it.
 */
#include "base/__String.h"

#include <cstdio>
#include <cstdlib>

#include "base/DataVisitor.h"

namespace tessel {

namespace {

// Formats into a fixed scratch buffer: false when it cannot be had.
bool formatInto(std::string* out, const char* format, va_list args) TS_PRINTF_FORMAT(2, 0);

bool formatInto(std::string* out, const char* format, va_list args) {
    char* buffer = static_cast<char*>(std::malloc(kMaxFormattedStringBytes));
    if (!buffer) {
        return false;
    }
    const int written = std::vsnprintf(buffer, kMaxFormattedStringBytes, format, args);
    // A formatting error leaves the buffer contents unspecified, so it is turned into empty text
    // and still counts as success.
    if (written < 0) {
        buffer[0] = '\0';
    }
    // Copies up to the first zero byte: 150000 characters of output arrive as 102399.
    out->assign(buffer);
    std::free(buffer);
    return true;
}

} // namespace

std::string formatString(const char* format, ...) {
    std::string result;
    va_list args;
    va_start(args, format);
    if (!formatInto(&result, format, args)) {
        result.clear();
    }
    va_end(args);
    return result;
}

__String* __String::create(const std::string& text) {
    auto* string = new __String(text);
    string->autorelease();
    return string;
}

__String* __String::createWithFormat(const char* format, ...) {
    __String* string = create(std::string());
    va_list args;
    va_start(args, format);
    string->initWithFormatAndValist(format, args);
    va_end(args);
    return string;
}

bool __String::initWithFormatAndValist(const char* format, va_list args) {
    std::string text;
    // Formatting goes into a local first, so the arguments may point into _string itself.
    if (!formatInto(&text, format, args)) {
        return false;
    }
    _string = std::move(text);
    return true;
}

int __String::intValue() const {
    // 12px gives 12 and abc gives 0.
    return _string.empty() ? 0 : std::atoi(_string.c_str());
}

bool __String::isEqual(const Ref* object) const {
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor) const {
    visitor.visit(this);
}

__String* __String::clone() const {
    return create(_string);
}

__String::~__String() {
    _string.clear();
}

} // namespace tessel
