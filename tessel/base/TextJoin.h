// joinText: one text built from literals, strings and whole numbers by appending, the one way the
// code makes a text such as "/" + a count. Appending to a string that starts empty also keeps GCC 12's
// optimiser from its false -Wstringop-overflow report on `"literal" + std::string`.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessel {

namespace detail {

template <typename Part> void appendTextPart(std::string& text, const Part& part) {
    if constexpr (std::is_same_v<Part, bool>) {
        static_assert(!std::is_same_v<Part, bool>, "joinText: say what a boolean reads as");
    } else if constexpr (std::is_same_v<Part, char>) {
        text.push_back(part);
    } else if constexpr (std::floating_point<Part>) {
        text += std::to_string(part);
    } else if constexpr (std::integral<Part>) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, part);
        // The bound check tells the optimiser the length is small (24 digits hold any 64-bit value).
        const auto length = static_cast<std::size_t>(result.ptr - digits);
        if (length <= sizeof digits) {
            text.append(digits, length);
        }
    } else {
        text.append(std::string_view(part));
    }
}

} // namespace detail

/// The parts one after the other: strings, string views, C strings and characters as they are, whole
/// numbers in decimal ("-12"), floating-point numbers as std::to_string writes them ("0.500000").
template <typename... Parts> [[nodiscard]] std::string joinText(const Parts&... parts) {
    std::string text;
    (detail::appendTextPart(text, parts), ...);
    return text;
}

} // namespace tessel
